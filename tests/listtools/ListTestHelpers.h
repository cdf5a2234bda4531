#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>


// Helpers the list-tool tests share.

// The lines as a list file stores them, each ended by CR LF.
inline QByteArray crlf(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A window's control by its object name; a missing one ends the test run.
template<typename T> T *control(const QObject *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}
