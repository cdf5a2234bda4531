/*
 * Runs scheduled mail checks on a timer, one account at a time. When the interval has passed and
 * neither sending nor a mailing list is busy, tmrCheckMail_Timer collects the accounts whose check
 * is due and starts ScheduleCheckMail. Each ScheduleCheckMail call advances the index, stamps the
 * account's last check and opens a receive session through the factory. The session's done
 * callback, ReceiveMailDone, stamps the account again and moves on to the next one. While a run is
 * under way m_bSchedule is true, and the timer then only watches for a session that outlasts
 * ReceiveBoundSecs.
 */
#include "CheckMailScheduler.h"

#include "Clock.h"
#include "LogFiles.h"
#include "SchedulerTime.h"
#include "StoredDateTime.h"
#include "clsCatalog.h"
#include "globals.h"

using modUtility::WriteErrorLog;

CheckMailScheduler::~CheckMailScheduler()
{
    unloadReceiveWindow();
}

void CheckMailScheduler::Armed()
{
    // Starting the interval from now makes the first pass wait until more than m_nCheckInterval
    // whole minutes have gone by.
    m_dLastCheckPass = Clock::currentDateTime();
}

void CheckMailScheduler::tmrCheckMail_Timer(const clsCatalogPtr &catalog)
{
    const QDateTime now = Clock::currentDateTime();
    if (m_bSchedule) {
        // A receive window that never ends its session would keep the
        // scheduler checking for ever.
        if (m_receiveStarted.isValid() && m_receiveStarted.secsTo(now) >= ReceiveBoundSecs) {
            // m_nScheduleIndex counts from one, so the current account sits at index minus one;
            // value() gives null out of range, leaving the name empty.
            const clsAccountPtr account = m_colScheduleAccount.value(m_nScheduleIndex - 1);
            WriteErrorLog(QStringLiteral("ScheduleCheckMail - no ReceiveMailDone for account '")
                          + (account ? account->Name : QString()) + QStringLiteral("' after ")
                          + QString::number(ReceiveBoundSecs / 60)
                          + QStringLiteral(" minutes; going on"));
            // Moves on to the next account as if the session had ended, without stamping this
            // one's last check again.
            ScheduleCheckMail();
        }
        return;
    }
    if (Globals::g_bSendingMail || Globals::g_bMailingListBusy)
        return;
    // With an interval of 10, a pass after 10 whole minutes still waits and one after 11 goes on.
    if (SchedulerTime::WholeMinutes(m_dLastCheckPass, now) <= m_nCheckInterval)
        return;
    m_dLastCheckPass = now;
    if (!catalog)
        return;
    m_catalog = catalog;
    const auto accounts = m_catalog->GetAllTypeAccounts();
    if (!accounts)
        return;

    m_colScheduleAccount.clear();
    if (!accounts->isEmpty()) {
        // The interval is recomputed as the smallest nonzero CheckTime, so check times of 15, 0
        // and 30 give 15; accounts with 0 are never checked.
        m_nCheckInterval = 0;
        for (const clsAccountPtr &account : *accounts) {
            if (account->CheckTime == 0)
                continue;
            if (m_nCheckInterval == 0 || m_nCheckInterval > account->CheckTime)
                m_nCheckInterval = account->CheckTime;
            QDateTime lastCheck;
            if (!lastCheckOf(*account, lastCheck))
                continue;
            // An account is due when SchedulerTime::Days counts more than one day, or at least
            // CheckTime whole minutes have passed, since its last check.
            if (SchedulerTime::Days(lastCheck, now) > 1
                || SchedulerTime::WholeMinutes(lastCheck, now) >= account->CheckTime)
                m_colScheduleAccount.append(account);
        }
    }
    if (!m_colScheduleAccount.isEmpty()) {
        m_nScheduleIndex = 0;
        WriteErrorLog(QStringLiteral("============== start ScheduleCheckMail at : ")
                      + StoredDateTime::ToGeneralText(now) + QStringLiteral(" ==========="));
        ScheduleCheckMail();
    }
    // When no account sets a check time, the interval is left at 0 and becomes
    // DefaultIntervalMinutes, so the next pass is not immediate.
    if (m_nCheckInterval == 0)
        m_nCheckInterval = DefaultIntervalMinutes;
}

bool CheckMailScheduler::lastCheckOf(const clsAccount &account, QDateTime &lastCheck)
{
    if (const std::optional<QDateTime> read = StoredDateTime::FromText(account.LastCheck)) {
        lastCheck = *read;
        return true;
    }
    // Each account id is logged once, so an unreadable value does not repeat in the log on every
    // pass.
    if (!m_unreadableLogged.contains(account.id)) {
        m_unreadableLogged.insert(account.id);
        WriteErrorLog(QStringLiteral("tmrCheckMail: the last check '") + account.LastCheck
                      + QStringLiteral("' of account '") + account.Name
                      + QStringLiteral("' is not a date; the account is not checked"));
    }
    return false;
}

void CheckMailScheduler::ScheduleCheckMail()
{
    ++m_nScheduleIndex;
    // Past the last account, or without a receive factory, the run ends: any receive window is
    // unloaded and m_bSchedule is cleared.
    if (m_nScheduleIndex > m_colScheduleAccount.size() || !m_factory.ScheduleReceiveMail) {
        if (!m_factory.ScheduleReceiveMail)
            WriteErrorLog(QStringLiteral("ScheduleCheckMail - receiving mail is not available"));
        unloadReceiveWindow();
        WriteErrorLog(QStringLiteral("ScheduleCheckMail - m_bSchedule = False"));
        m_bSchedule = false;
        return;
    }
    WriteErrorLog(QStringLiteral("ScheduleCheckMail - m_bSchedule = True"));
    m_bSchedule = true;
    const clsAccountPtr account = m_colScheduleAccount.at(m_nScheduleIndex - 1);
    // Closes the previous session's window before opening the next; this also clears
    // m_receiveStarted, which is set again below.
    unloadReceiveWindow();
    // Stamped before the session starts, so an account whose session never reports done still has
    // its last check moved on.
    account->LastCheck = StoredDateTime::ToText(Clock::currentDateTime());
    // The last check alone: the account editor may hold other changes.
    m_catalog->UpdateAccountLastCheck(account);
    WriteErrorLog(QStringLiteral("ScheduleCheckMail - Load m_frmReceiveMail"));
    m_receiveStarted = Clock::currentDateTime();
    m_unloadReceiveMail =
        m_factory.ScheduleReceiveMail(m_catalog, account, [this] { ReceiveMailDone(); });
}

void CheckMailScheduler::ReceiveMailDone()
{
    const QDateTime now = Clock::currentDateTime();
    WriteErrorLog(QStringLiteral("=========== ReceiveMailDone at ")
                  + StoredDateTime::ToGeneralText(now) + QStringLiteral(" ============"));
    if (const clsAccountPtr account = m_colScheduleAccount.value(m_nScheduleIndex - 1)) {
        account->LastCheck = StoredDateTime::ToGeneralText(now);
        m_catalog->UpdateAccountLastCheck(account);
    }
    ScheduleCheckMail();
}

void CheckMailScheduler::unloadReceiveWindow()
{
    m_receiveStarted = QDateTime();
    // std::exchange empties the stored unload before calling it, so a call that comes back into
    // this method finds nothing left to run.
    if (const std::function<void()> unload = std::exchange(m_unloadReceiveMail, {}))
        unload();
}
