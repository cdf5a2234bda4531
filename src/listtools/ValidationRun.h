#pragma once

#include "AddressVerifier.h"
#include "ValidatorList.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// A validation run over the rows of a ValidatorList: every row's address
// is checked for its form, and each well-formed one goes to a probe (an
// AddressVerifier); several probes work side by side, each resting 200 ms
// after a result before it takes the next row. Rows are handed out once,
// in order. Everything runs on the caller's thread by signals and timers.
//
// Each run has its own generation: results that a stopped run's probes
// report after a new run began never reach the list.
class ValidationRun : public QObject
{
    Q_OBJECT

public:
    using VerifierFactory = std::function<AddressVerifier *(QObject *parent)>;

    // Threads are kept between these bounds.
    static constexpr int kMinThreads = 1;
    static constexpr int kMaxThreads = 255;

    ValidationRun(ValidatorList *list, VerifierFactory factory, QObject *parent = nullptr);
    ~ValidationRun() override;

    // The list of the next run (a load replaces the window's list).
    void setList(ValidatorList *list) { m_list = list; }
    void setUseFQDN(qint16 value);
    void setResumeInterval(int ms) { m_resumeMs = ms; }

    // Starts the probes on the rows, the addresses in emailColumn (1 to
    // FieldCount()). The caller has cleared the ratings.
    void start(qsizetype emailColumn, int threads);
    // No further row is handed out; busy probes abandon their lookup and
    // still report their result.
    void StopValidate();

    bool Validating() const { return m_validating; }
    bool Stopping() const { return m_stop; }
    bool isFinish() const;
    qsizetype NextRow() const { return m_nextRow; }
    qsizetype ValidCount() const { return m_validCount; }
    qsizetype InvalidCount() const { return m_invalidCount; }
    qsizetype UnConfirmCount() const { return m_unConfirmCount; }
    int Threads() const { return m_threads; }
    // The probes loaded (element 0 always is).
    qsizetype probeCount() const { return qsizetype(m_probes.size()); }
    AddressVerifier *probe(qsizetype index) const { return m_probes[size_t(index)].verifier; }
    // The probes started by this run.
    qsizetype startedProbes() const { return m_started; }

    // Gives probe index its next row; true when a check was started.
    bool TestSMTP(qsizetype index);

Q_SIGNALS:
    // A row's rating or note changed.
    void rowChanged(qsizetype row);
    // A row is being handed out (Progress), and a probe's turn to take its
    // next row has ended (whether or not it took one).
    void handingOut(qsizetype nextRow);
    void handedOut();
    void finishedNormally();
    void finishedCancelled();

private:
    struct Probe
    {
        AddressVerifier *verifier = nullptr;
        QTimer *resume = nullptr;
        QMetaObject::Connection result;
        qsizetype Row = -1;
        int Idle = 1;
    };

    void LoadProbeControls();
    void addProbe();
    void smtpValidate_OnTestEmailAddr(qsizetype index, quint64 generation, qint32 lRet,
                                      const QString &sErrorDes);
    void finish(bool cancelled);
    // TestSMTP's work, without the end-of-turn signal.
    bool handOut(qsizetype index);

    ValidatorList *m_list;
    VerifierFactory m_factory;
    std::vector<Probe> m_probes;
    qint16 m_useFQDN = 0;
    int m_resumeMs = 200;

    quint64 m_generation = 0;
    qsizetype m_emailColumn = 1;
    int m_threads = 0;
    qsizetype m_started = 0;
    qsizetype m_nextRow = 0;
    qsizetype m_validCount = 0;
    qsizetype m_invalidCount = 0;
    qsizetype m_unConfirmCount = 0;
    bool m_validating = false;
    bool m_stop = false;
    bool m_finished = true;
};
