#pragma once

// A scripted POP3 mailbox behind the receive session's client interface:
// every command is written to `commands` and answered later from the event
// loop, as the real client does; deletions take effect at the close.
#include "Pop3Types.h"
#include "ReceiveClient.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <functional>

class FakeReceiveClient final : public ReceiveClient
{
public:
    void addMessage(const QString &id, const QByteArray &raw) { messages.append({id, raw}); }

    qint32 StartSSL() override
    {
        commands << QStringLiteral("ssl");
        return sslResult;
    }
    void EndSSL() override { commands << QStringLiteral("end ssl"); }
    void setTlsUsedBefore(bool on) override { tlsUsedBefore = on; }
    void setPort(qint32 value) override { port = value; }
    void setTimeout(qint32) override {}
    void setEnableLog(qint32 on) override { log = on; }
    void Connect(const QString &server, const QString &user, const QString &password) override
    {
        if (!command(QStringLiteral("connect ") + server + u' ' + user))
            return;
        later([=, this] {
            if (password != expectedPassword) {
                Q_EMIT OnError(Pop3Error::LogOnFailed,
                               QStringLiteral("-ERR Authentication failed."));
                closeNow(false);
                return;
            }
            connected = true;
            if (inClear)
                Q_EMIT OnPasswordSentInClear();
            Q_EMIT OnConnected();
        });
    }
    void GetTotalOfMails() override
    {
        if (command(QStringLiteral("stat")))
            later([this] { Q_EMIT OnGetTotalOfMails(qint32(messages.size())); });
    }
    void GetMsgID(qint32 n) override
    {
        if (command(QStringLiteral("uidl %1").arg(n)))
            later([=, this] { Q_EMIT OnGetMsgID(messages.at(n - 1).first, n); });
    }
    void Retrieve(qint32 n) override
    {
        if (!command(QStringLiteral("retr %1").arg(n)))
            return;
        if (tooLarge.contains(n)) {
            later([=, this] {
                Q_EMIT OnError(Pop3Error::TooLarge, QStringLiteral("too large"));
                Q_EMIT OnNotRetrieved(n);
            });
            return;
        }
        later([=, this] { Q_EMIT OnRetrieved(messages.at(n - 1).second, n); });
    }
    void GetMsgHeader(qint32 n) override
    {
        if (!command(QStringLiteral("top %1").arg(n)))
            return;
        const QByteArray raw = messages.at(n - 1).second;
        later([=, this] { Q_EMIT OnGetMsgHeader(raw.left(raw.indexOf("\r\n\r\n") + 2), n); });
    }
    void GetMsgTag(qint32 n) override
    {
        if (!command(QStringLiteral("tag %1").arg(n)))
            return;
        const QByteArray raw = messages.at(n - 1).second;
        later([=, this] {
            Q_EMIT OnGetMsgTag(Pop3HeaderTag(raw.left(raw.indexOf("\r\n\r\n") + 4)), n);
        });
    }
    void DeleteMsg(qint32 n) override
    {
        if (!command(QStringLiteral("dele %1").arg(n)))
            return;
        marked.insert(n);
        later([=, this] { Q_EMIT OnDeleted(n); });
    }
    void Close() override
    {
        if (command(QStringLiteral("quit")))
            later([this] { closeNow(true); });
    }
    bool IsConnected() const override { return connected; }

    // The ids left on the server.
    QStringList ids() const
    {
        QStringList left;
        for (const auto &message : messages)
            left << message.first;
        return left;
    }

    QList<QPair<QString, QByteArray>> messages;
    QStringList commands;
    QString expectedPassword = QStringLiteral("secret");
    // A command answered by -ERR (the server refuses it) or by a dropped
    // connection; either ends the session as the real client does.
    QString refuse;
    QString drop;
    // Messages the client leaves on the server as too large, the session
    // going on.
    QSet<qint32> tooLarge;
    // Runs as each command is given, before it is answered.
    std::function<void(const QString &)> onCommand;
    qint32 sslResult = 0;
    // The log-on goes in clear text, as to a server that offers no TLS.
    bool inClear = false;
    bool tlsUsedBefore = false;
    qint32 port = 0;
    qint32 log = 0;
    bool connected = false;

private:
    bool command(const QString &text)
    {
        commands << text;
        if (onCommand)
            onCommand(text);
        if (text == refuse || text == drop) {
            const bool refused = text == refuse;
            later([=, this] {
                Q_EMIT OnError(refused ? Pop3Error::Refused : Pop3Error::ConnectionLost,
                               refused ? QStringLiteral("-ERR no") : QStringLiteral("lost"));
                closeNow(false);
            });
            return false;
        }
        return true;
    }
    void later(std::function<void()> step)
    {
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
    }
    void closeNow(bool commit)
    {
        connected = false;
        if (commit) {
            QList<QPair<QString, QByteArray>> kept;
            for (qsizetype i = 0; i < messages.size(); ++i) {
                if (!marked.contains(qint32(i + 1)))
                    kept << messages.at(i);
            }
            messages = kept;
        }
        marked.clear();
        Q_EMIT OnClosed();
    }

    QSet<qint32> marked;
};
