#pragma once

#include "ListToolReport.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QThread;

// Runs one list tool at a time on a worker thread. What the tool reports
// comes back as signals, queued to the thread the runner lives on.
class ListToolRunner : public QObject
{
    Q_OBJECT

public:
    using Job = std::function<void(ListToolReport &report)>;

    explicit ListToolRunner(QObject *parent = nullptr);
    ~ListToolRunner() override;

    // False, and nothing starts, while a tool runs.
    bool start(Job job);
    bool isRunning() const { return m_thread != nullptr; }

Q_SIGNALS:
    void status(int panel, const QString &text);
    void simpleStatus(const QString &text);
    void progressVisible(bool visible);
    void progressRange(qint64 maximum);
    void progressValue(qint64 value);
    void pointer(ListToolReport::Pointer pointer);
    void message(QMessageBox::Icon icon, const QString &title, const QString &text);
    void clearOutputList();
    void addOutputListEntry(const QString &text);
    // After everything the tool reported.
    void finished();

private:
    QThread *m_thread = nullptr;
};
