/*
 * Records everything a Pop3Client signals through lambdas connected in the constructor. Most
 * events become a short line in seen. Raw bytes of retrieved messages and headers go to data,
 * server lines go to responses, and error texts go to errors. Clear-text password warnings only
 * raise a counter. The lambdas capture this without a context object, so the recorder must outlive
 * the client's last signal. waitForClosed processes events until a "closed" line appears or the
 * time runs out.
 */
#pragma once

// What a POP3 client reported, in order, as short texts a test compares.
#include "Pop3Client.h"

#include <QStringList>
#include <QTest>

class Pop3Events
{
public:
    explicit Pop3Events(Pop3Client &client)
    {
        QObject::connect(&client, &Pop3Client::OnConnected, [this] { seen << "connected"; });
        QObject::connect(&client, &Pop3Client::OnPasswordSentInClear,
                         [this] { ++passwordsInClear; });
        QObject::connect(&client, &Pop3Client::OnGetTotalOfMails,
                         [this](qint32 count) { seen << QStringLiteral("total %1").arg(count); });
        // Message number first, then the id, so a line reads like "id 2 abc".
        QObject::connect(&client, &Pop3Client::OnGetMsgID, [this](const QString &id, qint32 n) {
            seen << QStringLiteral("id %1 %2").arg(n).arg(id);
        });
        QObject::connect(&client, &Pop3Client::OnRetrieve,
                         [this](qint32 n) { seen << QStringLiteral("retrieving %1").arg(n); });
        QObject::connect(&client, &Pop3Client::OnRetrieved,
                         [this](const QByteArray &bytes, qint32 n) {
                             seen << QStringLiteral("retrieved %1").arg(n);
                             // data gets one entry per retrieved message or header signal, in
                             // arrival order, matching the "retrieved" and "header" lines in seen.
                             data << bytes;
                         });
        QObject::connect(&client, &Pop3Client::OnNotRetrieved,
                         [this](qint32 n) { seen << QStringLiteral("not retrieved %1").arg(n); });
        QObject::connect(&client, &Pop3Client::OnGetMsgHeader,
                         [this](const QByteArray &bytes, qint32 n) {
                             seen << QStringLiteral("header %1").arg(n);
                             data << bytes;
                         });
        QObject::connect(&client, &Pop3Client::OnGetMsgTag, [this](const QString &tag, qint32 n) {
            seen << QStringLiteral("tag %1 %2").arg(n).arg(tag);
        });
        QObject::connect(&client, &Pop3Client::OnDeleted,
                         [this](qint32 n) { seen << QStringLiteral("deleted %1").arg(n); });
        QObject::connect(&client, &Pop3Client::OnServerRespond,
                         [this](const QString &line) { responses << line; });
        // Only the code goes into seen, so whole-session comparisons do not depend on error
        // wording; the wording is kept separately in errors.
        QObject::connect(&client, &Pop3Client::OnError, [this](qint32 code, const QString &text) {
            seen << QStringLiteral("error %1").arg(code);
            errors << text;
        });
        QObject::connect(&client, &Pop3Client::OnClosed, [this] { seen << "closed"; });
    }

    // Polls seen while the event loop runs; returns false if no "closed" line arrived within
    // timeoutMs.
    bool waitForClosed(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return seen.contains(QStringLiteral("closed")); },
                               timeoutMs);
    }

    QStringList seen;
    QStringList responses;
    QStringList errors;
    QList<QByteArray> data;
    int passwordsInClear = 0; // told apart from `seen`, which compares whole sessions
};
