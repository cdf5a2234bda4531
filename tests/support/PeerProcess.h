#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A real test server (smtp-sink, aiosmtpd, dovecot, dnsmasq, ...) started on
// 127.0.0.1 for one test and stopped by its process id when done.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // A port on 127.0.0.1 that nothing listens on right now.
    static quint16 freePort();
    // The program's full path, or an empty text when it is not installed.
    static QString findProgram(const QString &name);

    void setWorkingDirectory(const QString &dir) { m_process.setWorkingDirectory(dir); }
    void setEnvironment(const QProcessEnvironment &env) { m_process.setProcessEnvironment(env); }

    // Starts the program and waits until a connection to 127.0.0.1:port
    // receives a first line beginning with greetingPrefix (an empty prefix
    // only waits for the port to accept). False, with the reason in
    // errorText(), when it did not come up in time. The time is ample: on two
    // cores busy with the web-engine tests a server's start has taken over
    // 15 s.
    bool start(const QString &program, const QStringList &arguments, quint16 port,
               const QByteArray &greetingPrefix, int timeoutMs = 60000);
    // Same, but waits for a line of the server's own output instead.
    bool startAndWaitForOutput(const QString &program, const QStringList &arguments,
                               const QByteArray &marker, int timeoutMs = 60000);
    void stop();

    qint64 pid() const { return m_pid; }
    QByteArray output();
    QString errorText() const { return m_error; }

private:
    bool launch(const QString &program, const QStringList &arguments);

    QProcess m_process;
    qint64 m_pid = 0;
    QByteArray m_output;
    QString m_error;
};

// Fails the test under CI when a peer program is missing, skips it elsewhere.
#define VV_REQUIRE_PROGRAM(var, name)                                                              \
    const QString var = PeerProcess::findProgram(name);                                            \
    if (var.isEmpty()) {                                                                           \
        if (qEnvironmentVariableIsSet("CI"))                                                       \
            QFAIL(qPrintable(QStringLiteral("test peer not installed: ") + name));                 \
        QSKIP(qPrintable(QStringLiteral("test peer not installed: ") + name));                     \
    }
