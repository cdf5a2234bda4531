#pragma once

#include "WindowFactory.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <utility>

// The check-mail scheduler of the main window: at each tick of tmrCheckMail
// it picks the accounts whose check interval has passed and receives them
// one after another, each in a hidden receive window, writing each
// account's last check when its receive starts and when it ends.
class CheckMailScheduler
{
public:
    // A receive window that gives no ReceiveMailDone for this long is
    // unloaded and the pass goes on with the next account.
    static constexpr qint64 ReceiveBoundSecs = 60 * 60;
    // The interval when no account has one.
    static constexpr qint32 DefaultIntervalMinutes = 5;

    explicit CheckMailScheduler(const WindowFactory &factory)
        : m_factory(factory)
    {}
    ~CheckMailScheduler();

    // The timer was armed: the next pass counts from now.
    void Armed();
    // A tick of tmrCheckMail: one check pass over the catalog's accounts
    // when it is due.
    void tmrCheckMail_Timer(const clsCatalogPtr &catalog);
    // The receive window of the current account raised ReceiveMailDone.
    void ReceiveMailDone();

    bool Scheduling() const { return m_bSchedule; }
    qint32 CheckInterval() const { return m_nCheckInterval; }
    QDateTime LastCheckPass() const { return m_dLastCheckPass; }
    const AccountCollection &ScheduledAccounts() const { return m_colScheduleAccount; }
    qsizetype ScheduleIndex() const { return m_nScheduleIndex; }

private:
    void ScheduleCheckMail();
    void unloadReceiveWindow();
    // False, logged once per account, when LastCheck does not read as a date.
    bool lastCheckOf(const clsAccount &account, QDateTime &lastCheck);

    const WindowFactory &m_factory;
    clsCatalogPtr m_catalog; // of the pass under way
    bool m_bSchedule = false;
    AccountCollection m_colScheduleAccount;
    qsizetype m_nScheduleIndex = 0;
    std::function<void()> m_unloadReceiveMail; // m_frmReceiveMail
    QDateTime m_receiveStarted;
    qint32 m_nCheckInterval = 0;
    QDateTime m_dLastCheckPass;
    QSet<qint32> m_unreadableLogged; // accounts whose LastCheck was logged
};
