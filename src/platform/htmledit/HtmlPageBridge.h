#pragma once

#include <QObject>
#include <QVariantMap>

// The object the editing page reports to over the web channel.
class HtmlPageBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    void documentReady(const QVariantMap &state) { Q_EMIT ready(state); }
    void report(const QVariantMap &state) { Q_EMIT reported(state); }
    void mouseDown() { Q_EMIT mousePressed(); }

Q_SIGNALS:
    void ready(const QVariantMap &state);
    void reported(const QVariantMap &state);
    void mousePressed();
};
