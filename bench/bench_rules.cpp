// Message rules on hostile messages: the time must grow with the message's
// size, not with its square.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_rules && build-bench/bench/bench_rules
//
// Each case runs the rule engine on a message of size n and of size 4n, three
// rounds each, and compares the best times: linear work takes about 4 times
// as long, quadratic work 16 times. A ratio above 10 fails the run: fresh
// memory of several megabytes costs page faults that a smaller message does
// not meet, which alone has given ratios near 8.
// (1) A body of empty lines, then one of "<br>" lines, with one rule
//     Contains(<BODY>,"zzz") that replies with an HTML draft, in a normal
//     run (whose log shows the condition with the body's start filled in)
//     and in a rule test run (whose report shows the body whole).
// (2) A Forward rule on a message of many parts of one name.
// (3) A normal run whose From text is full of "<SUBJECT>" and whose subject
//     is full of "<BODY>", with one rule Contains(<FROM>,"zzz"): the log
//     fills the subject into the From text and the body into the subject,
//     a value inside another, and must stay within its cut all the same.
#include "AppPaths.h"
#include "ApplicationDatabase.h"
#include "MimeMessage.h"
#include "RuleEngine.h"
#include "StartUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kLinearLimit = 10.0;
constexpr int kRounds = 3;

class NoListEdits final : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &, const QString &, bool) override {}
    void RemoveAddress(const QString &, const QString &) override {}
    void SubscribeToDB(const QString &, const QString &, qint16, bool) override {}
};

// The best of kRounds runs of work(round), in seconds.
double bestSeconds(const std::function<void(int)> &work)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work(round);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Runs the case at sizes n and 4n; false when the time grew faster than
// linearly.
bool linear(const char *name, qsizetype n, const std::function<double(qsizetype)> &timeAt)
{
    const double small = timeAt(n);
    const double large = timeAt(4 * n);
    const double ratio = large / std::max(small, 1e-6);
    const bool ok = ratio <= kLinearLimit;
    std::printf("%-44s n=%-9lld %8.3f s   4n %8.3f s   ratio %5.2f  %s\n", name,
                static_cast<long long>(n), small, large, ratio, ok ? "linear" : "NOT LINEAR");
    std::fflush(stdout);
    return ok;
}

QByteArray textMail(int round, const QByteArray &body)
{
    // A new sender each round, as one address gets one automatic reply a week.
    return "From: sender" + QByteArray::number(round) + "@example.test\r\n"
           + "Subject: big\r\nContent-Type: text/plain\r\n\r\n" + body;
}

QByteArray sameNameParts(qsizetype count)
{
    QByteArray bytes = "From: boss@example.test\r\nSubject: parts\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                       "--b\r\nContent-Type: text/plain\r\n\r\nSee the files.\r\n";
    for (qsizetype i = 0; i < count; ++i)
        bytes += "--b\r\nContent-Type: text/plain\r\n"
                 "Content-Disposition: attachment; filename=\"same, part.txt\"\r\n\r\nx\r\n";
    return bytes + "--b--\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir base;
    AppPaths::setBaseFolder(base.path());
    QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("Logs")));
    if (!ApplicationDatabase::Create(ApplicationDatabase::Path())) {
        std::fprintf(stderr, "cannot create the database\n");
        return 2;
    }
    const QString draft = AppPaths::inProgramFolder(QStringLiteral("reply.htm"));
    QFile file(draft);
    if (!file.open(QIODevice::WriteOnly) || file.write("<html><body>Thanks</body></html>") < 0)
        return 2;
    file.close();

    RuleSession session;
    session.Catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    session.Account = clsAccountPtr::create();
    session.Account->Name = QStringLiteral("Sales");
    auto rule = clsRulePtr::create();
    rule->Name = QStringLiteral("zzz");
    rule->Condition = QStringLiteral("((Contains(<BODY>,\"zzz\")))");
    rule->Action = QStringLiteral("Reply(%1|#|)").arg(draft);
    session.Account->Rules->append(rule);
    NoListEdits host;

    bool ok = true;
    int sender = 0;
    for (const bool testRun : {false, true}) {
        session.TestRule = testRun;
        for (const QByteArray &line : {QByteArray("\r\n"), QByteArray("<br>\r\n")}) {
            const QByteArray name = (line == "\r\n" ? QByteArray("empty lines") : line.trimmed())
                                    + (testRun ? ", rule test run" : ", normal run");
            // A rule test run fills the whole body into the condition it
            // shows, which takes longer: a smaller message does.
            const qsizetype bytes = (testRun ? 1 : 4) * 1024 * 1024;
            ok = linear(name.constData(), bytes / line.size(),
                        [&](qsizetype lines) {
                            const QByteArray body = line.repeated(lines);
                            return bestSeconds([&](int) {
                                MimeMessage message;
                                message.LoadText(textMail(++sender, body));
                                RuleEngine engine(session, host);
                                session.m_sSessionLog.clear();
                                engine.ApplyRules(message.Subject(), message.FromName(), QString(),
                                                  message.Body(), QString(), message);
                            });
                        })
                 && ok;
        }
    }

    session.TestRule = false;
    rule->Condition = QStringLiteral("((Contains(<FROM>,\"zzz\")))");
    rule->Action.clear();
    ok = linear("placeholders inside values, normal run", 1024 * 1024,
                [&](qsizetype size) {
                    const QString from = QStringLiteral("<SUBJECT>").repeated(size / 9);
                    const QString subject = QStringLiteral("<BODY>").repeated(size / 6);
                    const QString body(size, u'x');
                    MimeMessage message;
                    message.LoadText(textMail(0, "x"));
                    return bestSeconds([&](int) {
                        RuleEngine engine(session, host);
                        session.m_sSessionLog.clear();
                        engine.ApplyRules(subject, from, QString(), body, QString(), message);
                    });
                })
         && ok;

    rule->Condition.clear();
    rule->Action = QStringLiteral("Forward(/lists/staff.txt|#|)");
    ok = linear("forward of parts of one name", 4000,
                [&](qsizetype parts) {
                    MimeMessage message;
                    message.LoadText(sameNameParts(parts));
                    return bestSeconds([&](int) {
                        RuleEngine engine(session, host);
                        engine.ApplyRules(message.Subject(), message.FromName(), QString(),
                                          message.Body(), QString(), message);
                        QDir(AppPaths::inProgramFolder(QStringLiteral("ForwardAttachs")))
                            .removeRecursively();
                    });
                })
         && ok;
    AppPaths::setBaseFolder({});
    return ok ? 0 : 1;
}
