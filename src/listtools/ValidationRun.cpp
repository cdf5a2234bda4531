/*
 * Drives a validation run by handing list rows out, one at a time, to probes. Each probe pairs a
 * verifier with a single-shot resume timer. start() sizes the probe pool, ties each verifier's
 * result to a slot tagged with the current generation, and gives each of the first m_threads
 * probes a row through TestSMTP. A result rates the row, updates the counts and arms the probe's
 * timer, which calls TestSMTP again after m_resumeMs. Rows with a malformed address are rated
 * Invalid at once without occupying a probe. The run finishes when rows run out or a stop was
 * asked, and every started probe is idle.
 */
#include "ValidationRun.h"

#include "AddressCheck.h"

ValidationRun::ValidationRun(ValidatorList *list, VerifierFactory factory, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_factory(std::move(factory))
{
    // One probe is loaded here so element 0 exists before any run.
    addProbe();
}

ValidationRun::~ValidationRun() = default;

void ValidationRun::setUseFQDN(qint16 value)
{
    // Kept so probes added later by addProbe start with the same setting.
    m_useFQDN = value;
    for (Probe &probe : m_probes)
        probe.verifier->setUseFQDN(value);
}

void ValidationRun::addProbe()
{
    Probe probe;
    probe.verifier = m_factory(this);
    probe.verifier->setUseFQDN(m_useFQDN);
    probe.resume = new QTimer(this);
    probe.resume->setSingleShot(true);
    // The index is taken before push_back, so the lambda names this probe's own slot; probes are
    // only ever removed from the back, so the index stays right.
    const qsizetype index = qsizetype(m_probes.size());
    connect(probe.resume, &QTimer::timeout, this, [this, index] { TestSMTP(index); });
    m_probes.push_back(probe);
}

void ValidationRun::LoadProbeControls()
{
    // Grows the pool to m_threads, then trims the surplus, but qMax keeps at least one probe.
    while (qsizetype(m_probes.size()) < m_threads)
        addProbe();
    while (qsizetype(m_probes.size()) > qMax(m_threads, 1)) {
        Probe &probe = m_probes.back();
        delete probe.verifier;
        delete probe.resume;
        m_probes.pop_back();
    }
}

void ValidationRun::start(qsizetype emailColumn, int threads)
{
    m_emailColumn = emailColumn;
    // For example, 0 threads becomes 1 and 300 becomes 255.
    m_threads = qBound(kMinThreads, threads, kMaxThreads);
    m_validating = true;
    m_stop = false;
    m_finished = false;
    m_nextRow = 0;
    m_validCount = m_invalidCount = m_unConfirmCount = 0;
    LoadProbeControls();

    // Results from lookups of an earlier run still in flight carry the old number and are dropped
    // by smtpValidate_OnTestEmailAddr.
    const quint64 generation = ++m_generation;
    for (qsizetype i = 0; i < qsizetype(m_probes.size()); ++i) {
        Probe &probe = m_probes[size_t(i)];
        // A timer left armed by the last run would otherwise call TestSMTP again, giving this
        // probe a second row beside the one it gets below.
        probe.resume->stop();
        probe.Idle = 1;
        probe.Row = -1;
        // The old connection is dropped so each result reaches the slot once, with this run's
        // generation.
        disconnect(probe.result);
        probe.result = connect(probe.verifier, &AddressVerifier::OnTestEmailAddr, this,
                               [this, i, generation](qint32 lRet, const QString &sErrorDes) {
                                   smtpValidate_OnTestEmailAddr(i, generation, lRet, sErrorDes);
                               });
    }
    // m_started grows before each call so isFinish, reached inside TestSMTP, counts the probe
    // being started; the loop stops at the first probe that got no row. For example, 5 threads and
    // 2 well-formed rows leave probes 0 and 1 busy, and m_started at 3.
    m_started = 0;
    for (qsizetype i = 0; i < m_threads; ++i) {
        m_started = i + 1;
        if (!TestSMTP(i))
            break;
    }
}

bool ValidationRun::isFinish() const
{
    // Only probes this run started count; loaded probes beyond m_started never held a row.
    for (qsizetype i = 0; i < m_started; ++i) {
        if (m_probes[size_t(i)].Idle != 1)
            return false;
    }
    return true;
}

bool ValidationRun::TestSMTP(qsizetype index)
{
    const bool started = handOut(index);
    Q_EMIT handedOut();
    return started;
}

bool ValidationRun::handOut(qsizetype index)
{
    Probe &probe = m_probes[size_t(index)];
    // Loops past malformed addresses, so one turn can rate many rows Invalid before starting a
    // single lookup.
    for (;;) {
        if (m_stop) {
            // This probe goes idle so the run can finish once the last busy probe has reported.
            probe.Idle = 1;
            if (isFinish())
                finish(true);
            return false;
        }
        if (m_nextRow >= m_list->rowCount()) {
            if (isFinish())
                finish(false);
            return false;
        }
        Q_EMIT handingOut(m_nextRow);
        const qsizetype row = m_nextRow++;
        probe.Row = row;
        const QString address = m_list->cell(row, m_emailColumn);
        QString reason;
        if (modUtility::IsValidEmailAddress(address, reason)) {
            m_list->setStatus(row, RowStatus::Search);
            m_list->setNote(row, QStringLiteral("Validating ..."));
            probe.Idle = 0;
            Q_EMIT rowChanged(row);
            probe.verifier->GetEmailServer(address, 1);
            return true;
        }
        m_list->setStatus(row, RowStatus::Invalid);
        m_list->setNote(row, QStringLiteral("Invalid Email address format"));
        ++m_invalidCount;
        Q_EMIT rowChanged(row);
    }
}

void ValidationRun::smtpValidate_OnTestEmailAddr(qsizetype index, quint64 generation, qint32 lRet,
                                                 const QString &sErrorDes)
{
    Probe &probe = m_probes[size_t(index)];
    // Drops results of an earlier generation and any report for a probe that is already idle.
    if (generation != m_generation || probe.Idle != 0)
        return;
    probe.Idle = 1;
    const qsizetype row = probe.Row;
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_list->setNote(row, sErrorDes);
    // Code 0 rates the row Valid, 1 Invalid, and any other code UnConfirm.
    if (lRet == 0) {
        m_list->setStatus(row, RowStatus::Valid);
        ++m_validCount;
    } else if (lRet == 1) {
        m_list->setStatus(row, RowStatus::Invalid);
        ++m_invalidCount;
    } else {
        m_list->setStatus(row, RowStatus::UnConfirm);
        ++m_unConfirmCount;
    }
    Q_EMIT rowChanged(row);
    // The probe takes its next row only after this pause; a stop asked meanwhile is seen by
    // handOut, which may then finish the run.
    probe.resume->start(m_resumeMs);
}

void ValidationRun::StopValidate()
{
    if (!m_validating)
        return;
    m_stop = true;
    // Only busy probes are cancelled; each still reports, and its resume turn then sees m_stop.
    for (qsizetype i = 0; i < m_started; ++i) {
        if (m_probes[size_t(i)].Idle != 1)
            m_probes[size_t(i)].verifier->Cancel();
    }
}

void ValidationRun::finish(bool cancelled)
{
    // Several probes' turns can reach here; only the first emits a signal.
    if (m_finished)
        return;
    m_finished = true;
    m_validating = false;
    if (cancelled)
        Q_EMIT finishedCancelled();
    else
        Q_EMIT finishedNormally();
}
