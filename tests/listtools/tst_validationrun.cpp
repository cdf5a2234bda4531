/*
 * Drives ValidationRun with FakeVerifier probes and checks how each row of a ValidatorList gets
 * rated. Each test seeds m_answers with per-address answers, fills a list whose first field holds
 * the addresses, and starts a run. The fake probes record every address they are handed in
 * m_calls, so the tests can count the probes started and see what reached them. Results arrive
 * through the event loop, so the tests wait on the finishedNormally or finishedCancelled spies
 * before checking row statuses, notes and the run's counters. init clears both shared containers
 * so that no answer or call carries over between tests.
 */
#include "FakeVerifier.h"
#include "ValidationRun.h"

#include <QtTest>

namespace {

// Replaces the list with a two-column [Email]/[Name] header and one row per address: the address
// goes in the first field and a filler name in the second. An empty or malformed address still
// becomes a row.
void fill(ValidatorList &list, const QStringList &addresses)
{
    list.reset({QStringLiteral("[Email]"), QStringLiteral("[Name]")}, QString());
    for (const QString &address : addresses)
        list.appendFields({address, QStringLiteral("x")});
}

} // namespace

class TestValidationRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void ratesEveryRowOnce();
    void startsNoMoreProbesThanRows();
    void stopKeepsLateResultsAndLeavesTheRest();
    void aNewRunIgnoresTheStoppedRunsProbes();
    void boundsTheThreadCount();

private:
    std::unique_ptr<ValidationRun> makeRun(ValidatorList &list);

    // Per-address answers for the fake probes. An address without an entry comes out Valid with
    // the note ok, as the first and last rows here and the rerun test expect.
    QHash<QString, FakeVerifier::Answer> m_answers;
    // Every address a fake probe was handed, in order; the tests use it to count the probes that
    // were started.
    QStringList m_calls;
};

void TestValidationRun::init()
{
    m_answers.clear();
    m_calls.clear();
}

std::unique_ptr<ValidationRun> TestValidationRun::makeRun(ValidatorList &list)
{
    // The factory gives each probe the run creates the fixture's answer table and call log.
    auto run = std::make_unique<ValidationRun>(
        &list, [this](QObject *parent) { return new FakeVerifier(m_answers, m_calls, parent); });
    run->setResumeInterval(20);
    return run;
}

void TestValidationRun::ratesEveryRowOnce()
{
    // The first answer value picks the rating, as the expected table below shows: 1 gives Invalid,
    // while 2 and 7 both give UnConfirm. The second value is the note kept on the row.
    m_answers.insert(QStringLiteral("bob@y.test"), {1, QStringLiteral("550 no"), 30});
    m_answers.insert(QStringLiteral("cy@z.test"), {2, QStringLiteral("Unconfirm:450 later"), 5});
    m_answers.insert(QStringLiteral(" dan@w.test() "), {7, QStringLiteral("odd"), 15});
    ValidatorList list;
    fill(list, {"ann@x.test", "short", "bob@y.test", "", "no-at-sign.test", "cy@z.test",
                " dan@w.test() ", "eve@v.test"});
    auto run = makeRun(list);
    QSignalSpy normal(run.get(), &ValidationRun::finishedNormally);
    QSignalSpy cancelled(run.get(), &ValidationRun::finishedCancelled);
    run->start(1, 2);

    // The first two probes are handed out within start itself, so these checks need no wait.
    QVERIFY(run->Validating());
    // The first two well-formed rows are under test at once; the malformed
    // row between them was rated without a probe.
    QCOMPARE(list.status(0), RowStatus::Search);
    QCOMPARE(list.note(0), QStringLiteral("Validating ..."));
    QCOMPARE(list.status(1), RowStatus::Invalid);
    QCOMPARE(list.status(2), RowStatus::Search);

    QVERIFY(normal.wait(5000));
    // The extra wait would let a second finishedNormally arrive, so a count of 1 means the run
    // finished exactly once.
    QTest::qWait(50);
    QCOMPARE(normal.size(), 1);
    QCOMPARE(cancelled.size(), 0);
    QVERIFY(!run->Validating());
    const QList<RowStatus> expected = {
        RowStatus::Valid,   RowStatus::Invalid,   RowStatus::Invalid,   RowStatus::Invalid,
        RowStatus::Invalid, RowStatus::UnConfirm, RowStatus::UnConfirm, RowStatus::Valid};
    for (qsizetype row = 0; row < list.rowCount(); ++row)
        QCOMPARE(list.status(row), expected.at(row));
    QCOMPARE(list.note(1), QStringLiteral("Invalid Email address format"));
    QCOMPARE(list.note(2), QStringLiteral("550 no"));
    QCOMPARE(list.note(6), QStringLiteral("odd"));
    // 2 Valid (rows 0 and 7), 4 Invalid (the three malformed rows plus bob's 550) and 2 UnConfirm
    // (cy and dan) add up to the eight rows.
    QCOMPARE(run->ValidCount(), 2);
    QCOMPARE(run->InvalidCount(), 4);
    QCOMPARE(run->UnConfirmCount(), 2);
    // Each well-formed address went to a probe once, unchanged.
    QCOMPARE(m_calls, (QStringList{"ann@x.test", "bob@y.test", "cy@z.test", " dan@w.test() ",
                                   "eve@v.test"}));
}

void TestValidationRun::startsNoMoreProbesThanRows()
{
    ValidatorList list;
    fill(list, {"ann@x.test", "bad", "bob@y.test"});
    auto run = makeRun(list);
    QSignalSpy normal(run.get(), &ValidationRun::finishedNormally);
    // Ten threads are asked for, yet only the two well-formed rows get a probe; the bad row is
    // rated without one, and no probe is started later.
    run->start(1, 10);
    QCOMPARE(m_calls.size(), 2);
    QVERIFY(normal.wait(5000));
    QCOMPARE(m_calls.size(), 2);
    QCOMPARE(run->ValidCount() + run->InvalidCount() + run->UnConfirmCount(), list.rowCount());
}

void TestValidationRun::stopKeepsLateResultsAndLeavesTheRest()
{
    for (const QString address : {QStringLiteral("ann@x.test"), QStringLiteral("bob@y.test")})
        m_answers.insert(address, {1, QStringLiteral("550 late"), 150});
    ValidatorList list;
    fill(list, {"ann@x.test", "bob@y.test", "cy@z.test", "dan@w.test"});
    auto run = makeRun(list);
    QSignalSpy normal(run.get(), &ValidationRun::finishedNormally);
    QSignalSpy cancelled(run.get(), &ValidationRun::finishedCancelled);
    // Stopping right after start leaves both probes busy. The run reports Stopping but stays
    // Validating until they answer, and each probe was cancelled once.
    run->start(1, 2);
    run->StopValidate();
    QVERIFY(run->Stopping());
    QVERIFY(run->Validating());
    for (qsizetype i = 0; i < 2; ++i)
        QCOMPARE(static_cast<FakeVerifier *>(run->probe(i))->cancels(), 1);

    QVERIFY(cancelled.wait(5000));
    QTest::qWait(100);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(normal.size(), 0);
    // The late answers are still written, so rows 0 and 1 end Invalid with their notes. Rows 2 and
    // 3 were never handed out, stay Blank, and get no probe.
    QCOMPARE(list.status(0), RowStatus::Invalid);
    QCOMPARE(list.note(1), QStringLiteral("550 late"));
    QCOMPARE(run->InvalidCount(), 2);
    QCOMPARE(list.status(2), RowStatus::Blank);
    QCOMPARE(list.status(3), RowStatus::Blank);
    QCOMPARE(m_calls.size(), 2);
}

void TestValidationRun::aNewRunIgnoresTheStoppedRunsProbes()
{
    m_answers.insert(QStringLiteral("bob@y.test"),
                     {1, QStringLiteral("550 from the first run"), 100});
    ValidatorList list;
    fill(list, {"ann@x.test", "bob@y.test", "cy@z.test"});
    auto run = makeRun(list);
    QSignalSpy normal(run.get(), &ValidationRun::finishedNormally);
    QSignalSpy cancelled(run.get(), &ValidationRun::finishedCancelled);
    run->start(1, 2);
    run->StopValidate();
    // The next run, with one probe, starts before the busy probe 1 of the
    // stopped run has reported.
    list.resetStatus();
    m_answers.insert(QStringLiteral("bob@y.test"), {0, QStringLiteral("ok"), 300});
    // The rerun uses one thread over ratings cleared by resetStatus, while probe 1 of the stopped
    // run is still busy.
    run->start(1, 1);
    QVERIFY(normal.wait(5000));
    QTest::qWait(200);
    // The stopped run emits no finishedCancelled once the new run has begun, and its late 550
    // never lands: every row ends Valid with the note ok.
    QCOMPARE(cancelled.size(), 0);
    QCOMPARE(normal.size(), 1);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        QCOMPARE(list.status(row), RowStatus::Valid);
        QCOMPARE(list.note(row), QStringLiteral("ok"));
    }
    QCOMPARE(run->ValidCount(), 3);
    QCOMPARE(run->InvalidCount(), 0);
}

void TestValidationRun::boundsTheThreadCount()
{
    ValidatorList list;
    fill(list, {"ann@x.test"});
    auto run = makeRun(list);
    // 1000 is clamped to kMaxThreads, and that many probes exist even for a one-row list.
    // QTRY_VERIFY lets this run end before the second start, where -5 is raised to 1.
    run->start(1, 1000);
    QCOMPARE(run->Threads(), ValidationRun::kMaxThreads);
    QCOMPARE(run->probeCount(), ValidationRun::kMaxThreads);
    QTRY_VERIFY(!run->Validating());
    run->start(1, -5);
    QCOMPARE(run->Threads(), 1);
    QCOMPARE(run->probeCount(), 1);
}

QTEST_GUILESS_MAIN(TestValidationRun)
#include "tst_validationrun.moc"
