#pragma once

#include <QString>

// One row of the receive window's message list.
struct ReceivedRow
{
    QString key; // "Key=" and the message's server id
    QString from;
    QString recipients;
    QString subject;
    QString date;
    QString icon; // "Unread", "Read" or "Delete"
    QString status;
};

// What a receive session shows. The receive window implements it over its
// controls, its progress window and the main window's status bar; a
// scheduled session's window shows no progress. Every member does nothing
// by default, so a session runs with no window at all.
class ReceiveView
{
public:
    virtual ~ReceiveView() = default;

    // The log-on prompt for the server: user and password as typed, left
    // as they were when the user cancels.
    virtual void AskLogon(const QString &server, QString &user, QString &password)
    {
        Q_UNUSED(server)
        Q_UNUSED(user)
        Q_UNUSED(password)
    }

    // The progress window: made and shown when missing, ready for a session.
    virtual void ProgressOpen() {}
    virtual bool HasProgress() const { return false; }
    virtual void ProgressConnect(const QString &text) { Q_UNUSED(text) }
    virtual void ProgressStatus(const QString &text) { Q_UNUSED(text) }
    virtual void ProgressTotal(qint32 total) { Q_UNUSED(total) }
    virtual void Progress(qint32 message) { Q_UNUSED(message) }
    virtual void ProgressError(qint32 code, const QString &text)
    {
        Q_UNUSED(code)
        Q_UNUSED(text)
    }
    // A warning among the errors; the session goes on.
    virtual void ProgressWarning(const QString &text) { Q_UNUSED(text) }
    virtual void ProgressClose() {}

    // Panel 1 or 2 of the window's status bar.
    virtual void SetStatusPanel(int panel, const QString &text)
    {
        Q_UNUSED(panel)
        Q_UNUSED(text)
    }
    // Panel 2 of the main window, with or without the check-mail picture.
    virtual void SetMainStatus(const QString &text, bool picture)
    {
        Q_UNUSED(text)
        Q_UNUSED(picture)
    }

    // Adds the row at the top of the list; false when the key is listed.
    virtual bool AddRow(const ReceivedRow &row)
    {
        Q_UNUSED(row)
        return true;
    }
    virtual int RowCount() const { return 0; }
    virtual void ShowFirstRow() {}
    // The tool bar and the list, disabled while a session runs.
    virtual void EnableToolbar(bool busy) { Q_UNUSED(busy) }

    virtual void ShowRuleTestReport(const QString &report) { Q_UNUSED(report) }
    // A session that cannot start, told to the user.
    virtual void ShowRefusal(const QString &text) { Q_UNUSED(text) }
};
