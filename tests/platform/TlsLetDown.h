#pragma once

// A server that offers to start TLS and then lets the client down, in each
// of the ways that must end the client's session before any log-on: the
// same cases for SMTP (STARTTLS) and POP3 (STLS).
#include "ScriptedSmtpServer.h"
#include "TestCertificates.h"

#include <QSslError>
#include <QTest>

#include <optional>

class TlsLetDown
{
public:
    // The columns "case_" and "problem" (what the client's error must name;
    // empty: only that TLS could not be started) with one row a case.
    // `refusedProblem` is the client's error for a refusal after the offer.
    static void addRows(const QString &refusedProblem)
    {
        QTest::addColumn<QByteArray>("case_");
        QTest::addColumn<QString>("problem");
        QTest::newRow("broken handshake") << QByteArray("broken") << QString();
        QTest::newRow("refused after the offer") << QByteArray("refused") << refusedProblem;
        QTest::newRow("certificate for another name")
            << QByteArray("other name") << QSslError(QSslError::HostNameMismatch).errorString();
        QTest::newRow("self-signed certificate")
            << QByteArray("self-signed")
            << QSslError(QSslError::SelfSignedCertificate).errorString();
    }

    // The case of the test's current row.
    TlsLetDown()
    {
        QFETCH(QByteArray, case_);
        QFETCH(QString, problem);
        m_case = case_;
        m_problem = problem;
    }
    TlsLetDown(const TlsLetDown &) = delete;
    TlsLetDown &operator=(const TlsLetDown &) = delete;

    // Makes the case's certificates with `openssl` and has every socket made
    // until the end of this object trust the test authority: a certificate
    // of the impostor is all the client can object to.
    bool prepare(const QString &openssl)
    {
        if (!m_certificates.make(openssl) || !m_certificates.makeImpostor(openssl, impostor()))
            return false;
        m_trust.emplace(m_certificates);
        return true;
    }

    // Answers the client's request to start TLS as the case says: `refusal`
    // (and `bye` to the QUIT that must follow), or `goAhead` and then a
    // handshake that breaks or shows the impostor's certificate. Returns all
    // the client said after that, until it closed the connection.
    QByteArray answer(ScriptedSmtpServer &server, const QByteArray &goAhead,
                      const QByteArray &refusal, const QByteArray &bye)
    {
        if (m_case == "refused") {
            server.say(refusal);
            if (server.hearLine() != "QUIT\r\n")
                return "no QUIT";
            server.say(bye);
        } else {
            server.say(goAhead);
            if (m_case == "broken") {
                server.hear(1);
                server.say("this is no TLS\r\n");
                server.hangUp();
            } else {
                // The client may finish its part of the handshake before it
                // looks at the certificate: what it says after that would
                // be read here.
                server.startTls(m_certificates.impostorCertFile(impostor()),
                                m_certificates.impostorKeyFile(impostor()));
            }
        }
        return server.hearUntilClosed();
    }

    // Whether the client's error is the one the case must give.
    bool explains(const QString &error) const
    {
        return m_problem.isEmpty() ? error.startsWith(QLatin1String("TLS could not be started: "))
                                   : error.contains(m_problem);
    }

private:
    TestCertificates::Impostor impostor() const
    {
        return m_case == "other name" ? TestCertificates::Impostor::OtherName
                                      : TestCertificates::Impostor::SelfSigned;
    }

    QByteArray m_case;
    QString m_problem;
    TestCertificates m_certificates;
    std::optional<TrustTestAuthority> m_trust;
};
