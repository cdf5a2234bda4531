#pragma once

#include "AddressVerifier.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

// A verifier that answers from a table after a scripted delay: an address
// not in the table is valid ("ok") after defaultDelayMs. A new check
// replaces the one pending, as the real verifier does. Every address given
// is recorded in calls, shared by all fakes of a test.
class FakeVerifier final : public AddressVerifier
{
public:
    struct Answer
    {
        qint32 code = 0;
        QString text = QStringLiteral("ok");
        int delayMs = 10;
    };

    FakeVerifier(const QHash<QString, Answer> &answers, QStringList &calls, QObject *parent)
        : AddressVerifier(parent)
        , m_answers(answers)
        , m_calls(calls)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { Q_EMIT OnTestEmailAddr(m_answer.code, m_answer.text, m_address, 0); });
    }

    qint16 UseFQDN() const override { return m_useFQDN; }
    void setUseFQDN(qint16 value) override { m_useFQDN = value; }
    void GetEmailServer(const QString &address, qint32) override
    {
        m_calls.append(address);
        m_address = address;
        m_answer = m_answers.value(address, Answer());
        m_timer.start(m_answer.delayMs);
    }
    void Cancel() override { ++m_cancels; }
    int cancels() const { return m_cancels; }

private:
    const QHash<QString, Answer> &m_answers;
    QStringList &m_calls;
    QTimer m_timer;
    QString m_address;
    Answer m_answer;
    qint16 m_useFQDN = 0;
    int m_cancels = 0;
};
