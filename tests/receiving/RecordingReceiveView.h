/*
 * Stands in for the receive window's view so that a session can run without widgets. Each call the
 * session makes is written as a line of text into lists that a test compares afterwards. Errors
 * and warnings go to their own lists, so the order of the progress lines in shown is compared
 * without failures mixed in. The logon prompt answers with typedUser and typedPassword, and AddRow
 * keeps rows unique by key.
 */
#pragma once

// What a receive session showed, kept for a test to compare.
#include "ReceiveView.h"

#include <QList>
#include <QStringList>

class RecordingReceiveView final : public ReceiveView
{
public:
    void AskLogon(const QString &server, QString &user, QString &password) override
    {
        shown << QStringLiteral("logon ") + server;
        // An empty typedPassword leaves user and password as the caller passed them, as a blank or
        // cancelled prompt would.
        if (!typedPassword.isEmpty()) {
            user = typedUser;
            password = typedPassword;
        }
    }
    void ProgressOpen() override
    {
        progressOpen = true;
        shown << QStringLiteral("progress open");
    }
    bool HasProgress() const override { return progressOpen; }
    void ProgressConnect(const QString &text) override
    {
        shown << QStringLiteral("connect: ") + text;
    }
    void ProgressStatus(const QString &text) override
    {
        shown << QStringLiteral("status: ") + text;
    }
    void ProgressTotal(qint32 total) override { shown << QStringLiteral("total %1").arg(total); }
    void Progress(qint32 message) override { shown << QStringLiteral("progress %1").arg(message); }
    void ProgressError(qint32 code, const QString &text) override
    {
        errors << QStringLiteral("%1 %2").arg(code).arg(text);
    }
    void ProgressWarning(const QString &text) override { warnings << text; }
    void ProgressClose() override { shown << QStringLiteral("progress close"); }
    void SetStatusPanel(int panel, const QString &text) override
    {
        // Panel 1 is stored in panels[0]; any other panel number, 0 or 2 alike, is stored in
        // panels[1].
        panels[panel == 1 ? 0 : 1] = text;
    }
    void SetMainStatus(const QString &text, bool picture) override
    {
        mainStatus = text;
        mainPicture = picture;
    }
    bool AddRow(const ReceivedRow &row) override
    {
        // A duplicate key is refused with false and leaves rows as they were. A new row is put
        // first, so rows[0] is always the latest row added.
        for (const ReceivedRow &listed : std::as_const(rows)) {
            if (listed.key == row.key)
                return false;
        }
        rows.prepend(row);
        return true;
    }
    int RowCount() const override { return int(rows.size()); }
    void EnableToolbar(bool busy) override { toolbar << busy; }
    void ShowRuleTestReport(const QString &report) override { reports << report; }
    void ShowRefusal(const QString &text) override { refusals << text; }

    QString typedUser;
    QString typedPassword;
    bool progressOpen = false;
    QStringList shown;
    QStringList errors;
    QStringList warnings;
    QString panels[2];
    QString mainStatus;
    bool mainPicture = false;
    QList<ReceivedRow> rows;
    QList<bool> toolbar;
    QStringList reports;
    QStringList refusals;
};
