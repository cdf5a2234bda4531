#pragma once

#include <QStringList>

#include <memory>

class clsSendMailX;

// Every signal of a sending engine, one readable line each, in the order
// raised: "Connected 11 8", "Progress Sent 1 ann@example.test 1", ...
class EngineEvents
{
public:
    explicit EngineEvents(clsSendMailX &engine);

    // The lines that begin with prefix.
    QStringList of(const QString &prefix) const;

    QStringList lines;
};

// An engine that sends to recipients through a test server on 127.0.0.1 at
// port, from shop@example.test, without waiting between batches.
std::unique_ptr<clsSendMailX> localEngine(quint16 port, const QString &recipients);
