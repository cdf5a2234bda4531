#pragma once

#include "WindowFactory.h"

#include <QString>

class clsPreference;

// The send scheduler of the main window: each run hands the Outbox
// campaigns whose send time has come to the send window and works out when
// to look again; the send timer decides at each tick whether a run is due.
class SendScheduler
{
public:
    explicit SendScheduler(const WindowFactory &factory)
        : m_factory(factory)
    {}

    // One run (frmMain.SentMail): with bHide the send window sends unseen.
    // Gives the number of campaigns queued.
    int SentMail(const clsCatalogPtr &catalog, const clsPreference *preference, bool bHide);
    // A tick of tmrSentMail: runs SentMail when the Outbox changed, before
    // the first run, or once the next send time has come. Nothing while a
    // send or a list load is under way.
    void tmrSentMail_Timer(const clsCatalogPtr &catalog, const clsPreference *preference);

    // When the timer must run SentMail next, as text; empty before the
    // first run.
    QString NextSendTime() const { return m_sNextSendTime; }
    void setNextSendTime(const QString &text) { m_sNextSendTime = text; }

private:
    const WindowFactory &m_factory;
    QString m_sNextSendTime;
};
