// Sending throughput and client CPU time of the mail object and the mass
// sender against Postfix's smtp-source, both sending to smtp-sink on
// 127.0.0.1.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_smtp
//   build-bench/bench/bench_smtp [--messages N] [--body BYTES] [--sessions 1,4,16]
//                                [--pipelining on|off|both] [--sinks N] [--rounds R]
//
// For each configuration each round runs smtp-source ("-d -s N -m M -l B")
// and our client, smtp-source first in odd rounds and second in even ones.
// Ours sends M personalised messages whose bodies take at most B bytes as
// sent (quoted-printable): each is filled into a MailObject (its body a
// template made once for the run, the reader's name and address its values)
// and submitted to a MassSender with N workers (building included in the
// time, no batch barrier: the message loop gets a turn after every message,
// as the engine gives it). The medians of the rounds are compared, with each
// side's CPU time (user and system, from rusage) per message.
// Several sinks share the port with --sinks, so one sink's core does not set
// the result.
#include "BenchPeers.h"
#include "MailObject.h"
#include "MassSender.h"
#include "MimeComposer.h"
#include "TextTemplate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <cstdio>

using namespace BenchPeers;

namespace {

// Messages filled in but not yet taken by a worker; beyond this the loop
// waits, so memory stays bounded however fast the filling is.
constexpr int kMaxQueued = 2000;

// The body with the reader's fields as slots ("[Field:Name]" takes value 0,
// "[Field:Email]" value 1): made once for the whole run, as the engine makes
// it once for a campaign.
std::shared_ptr<const TextTemplate> bodyTemplate(QStringView body)
{
    static const QString nameField = QStringLiteral("[Field:Name]");
    static const QString emailField = QStringLiteral("[Field:Email]");
    auto text = std::make_shared<TextTemplate>();
    qsizetype at = 0;
    for (qsizetype field = body.indexOf(u'['); field >= 0; field = body.indexOf(u'[', field + 1)) {
        const QStringView rest = body.sliced(field);
        const qsizetype slot = rest.startsWith(nameField)    ? 0
                               : rest.startsWith(emailField) ? 1
                                                             : -1;
        if (slot < 0)
            continue;
        text->addText(body.sliced(at, field - at));
        text->addSlot(slot);
        at = field + (slot == 0 ? nameField : emailField).size();
    }
    text->addText(body.sliced(at));
    return text;
}

// One reader's message, personalised as the engine personalises a campaign.
void fill(MailObject &mail, int reader, const std::shared_ptr<const TextTemplate> &body,
          quint16 port)
{
    const QString name = QStringLiteral("Leser Nummer %1").arg(reader);
    const QString email = QStringLiteral("leser%1@example.test").arg(reader);
    mail.Clear();
    mail.ResetDelivery();
    mail.setFromName(QStringLiteral("Der Laden"));
    mail.setFromAddress(QStringLiteral("laden@example.test"));
    mail.AddRecipient(name, email);
    mail.setSubject(QStringLiteral("Frühlingsangebot für ") + name);
    mail.setCharset(QStringLiteral("iso-8859-1"));
    mail.setTransferEncoding(MailObject::EncodingQuotedPrintable);
    mail.setBodyFormat(MailObject::FormatText);
    mail.setBodyTemplate(body);
    mail.setFieldValues({name, email});
    mail.setMessageId(QStringLiteral("<bench.%1@127.0.0.1>").arg(reader));
    mail.setXMailer(QStringLiteral("QRX V2.0.1"));
    mail.setServer(QStringLiteral("127.0.0.1"));
    mail.setPort(port);
}

// The size of the message's body as sent (after its header, encoded), which
// is what smtp-source's length counts.
qsizetype bodySize(const MailObject &mail)
{
    const QByteArray message =
        MimeComposer::compose(mail.job().content, QDateTime::currentDateTime()).bytes;
    return message.size() - message.indexOf("\r\n\r\n") - 4;
}

// Paragraphs of German text with the reader's name in them, as many as keep
// the body as sent within `bytes`.
QString bodyTemplate(int bytes, qsizetype *size)
{
    const QString paragraph = QStringLiteral(
        "Sehr geehrte(r) [Field:Name], unsere Grüße zum Frühling: diese Woche gibt es "
        "für Sie, [Field:Name], zwanzig Prozent auf alles im Laden. Antworten Sie "
        "einfach auf diese Nachricht an [Field:Email], wenn Sie Fragen haben.\r\n");
    MailObject mail;
    const auto sizeOf = [&](qsizetype paragraphs) {
        fill(mail, 10000, bodyTemplate(paragraph.repeated(paragraphs)), 25);
        return bodySize(mail);
    };
    // A first guess from a few paragraphs, then paragraph by paragraph.
    constexpr qsizetype kSample = 8;
    qsizetype count = qMax<qsizetype>(0, bytes * kSample / sizeOf(kSample));
    while (count > 0 && sizeOf(count) > bytes)
        --count;
    while (sizeOf(count + 1) <= bytes)
        ++count;
    *size = sizeOf(count);
    return paragraph.repeated(count);
}

std::optional<SendFigures> runOurs(const QString &text, quint16 port, int sessions, int messages)
{
    MassSender sender;
    sender.setThreadCount(sessions);
    int reported = 0;
    int failures = 0;
    QObject::connect(&sender, &MassSender::OnSent, [&](qint32 code) {
        ++reported;
        if (code != 0)
            ++failures;
    });
    QEventLoop loop;
    QObject::connect(&sender, &MassSender::OnFinished, &loop, &QEventLoop::quit);

    MailObject mail;
    QElapsedTimer timer;
    const double cpuBefore = selfCpuMicros();
    timer.start();
    const std::shared_ptr<const TextTemplate> body = bodyTemplate(text);
    for (int i = 1; i <= messages; ++i) {
        fill(mail, i, body, port);
        sender.Submit(mail, i, QStringLiteral("127.0.0.1"));
        QCoreApplication::processEvents();
        while (sender.QueuedCount() > kMaxQueued)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (reported < messages)
        loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    sender.Release();
    const double cpu = selfCpuMicros() - cpuBefore;
    if (failures) {
        std::fprintf(stderr, "our client: %d of %d messages failed\n", failures, messages);
        return std::nullopt;
    }
    return SendFigures{messages / seconds, cpu / messages};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SendOptions defaults;
    defaults.messages = 20000;
    defaults.sessions = {1, 4, 16};
    const std::optional<SendOptions> options = parseSendOptions(app.arguments(), defaults);
    if (!options)
        return 2;
    const QString sink = program(QStringLiteral("smtp-sink"));
    const QString source = program(QStringLiteral("smtp-source"));
    if (sink.isEmpty() || source.isEmpty()) {
        std::fprintf(stderr, "bench_smtp needs smtp-sink and smtp-source (package postfix)\n");
        return 2;
    }

    qsizetype ourSize = 0;
    const QString body = bodyTemplate(options->bodyBytes, &ourSize);
    std::printf("bench_smtp: %d messages with bodies of %d bytes (ours %lld as sent), %d sinks, "
                "%d rounds, %d cores\n",
                options->messages, options->bodyBytes, qlonglong(ourSize), options->sinks,
                options->rounds, QThread::idealThreadCount());
    for (const bool pipelining : options->pipelining) {
        Sinks sinks;
        if (!sinks.start(sink, options->sinks, pipelining))
            return 2;
        for (const int sessions : options->sessions) {
            QList<double> ours, theirs, ourCpu, theirCpu, load;
            for (int round = 1; round <= options->rounds; ++round) {
                load << BenchPeers::loadAverage();
                const auto runReference = [&] {
                    return runSource(source, sinks.port(), sessions, options->messages,
                                     options->bodyBytes,
                                     {QStringLiteral("-f"), QStringLiteral("laden@example.test"),
                                      QStringLiteral("-t"), QStringLiteral("leser@example.test"),
                                      QStringLiteral("-S"), QStringLiteral("Angebot")});
                };
                // Which side runs first alternates, so neither always meets a
                // sink (and caches) the other has just warmed.
                std::optional<SendFigures> reference, client;
                if (round % 2 == 1)
                    reference = runReference();
                client = runOurs(body, sinks.port(), sessions, options->messages);
                if (round % 2 == 0)
                    reference = runReference();
                if (!reference || !client)
                    return 1;
                theirs << reference->messagesPerSecond;
                theirCpu << reference->cpuMicrosPerMessage;
                ours << client->messagesPerSecond;
                ourCpu << client->cpuMicrosPerMessage;
                std::fprintf(stderr,
                             "  %2d sessions, round %d: smtp-source %7.0f msg/s %5.0f us/msg, "
                             "ours %7.0f msg/s %5.0f us/msg\n",
                             sessions, round, theirs.last(), theirCpu.last(), ours.last(),
                             ourCpu.last());
            }
            std::printf("bench_smtp sessions=%d body=%d pipelining=%s sinks=%d messages=%d: ours "
                        "%.0f msg/s %.0f us/msg, smtp-source %.0f msg/s %.0f us/msg, rate %.2f, "
                        "cpu %.2f (medians of %d, load %.1f)\n",
                        sessions, options->bodyBytes, pipelining ? "on" : "off", options->sinks,
                        options->messages, median(ours), median(ourCpu), median(theirs),
                        median(theirCpu), median(ours) / median(theirs),
                        median(ourCpu) / median(theirCpu), options->rounds, median(load));
            std::fflush(stdout);
        }
    }
    return 0;
}
