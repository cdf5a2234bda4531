#pragma once

#include <QString>

// Program-wide flags that coordinate the windows. The 16-bit flags hold -1
// when set and 0 when clear. They are read and written on the user-interface
// thread only.
namespace Globals {

inline qint16 g_bSendingMail = 0;       // a send or an account test is running: see SendingMailHold
inline qint16 g_bOutboxChanged = 0;     // a campaign entered the Outbox
inline qint16 g_bMailingListChanged = 0; // the list editor changed the lists
inline qint16 g_bMailingListBusy = 0;   // the list editor is loading
inline QString g_sLanguageCharSet;      // charset name for new mail

// Several windows send at once (the send window, the account test), so
// g_bSendingMail is set while any of them holds it, not cleared by the
// first to finish. Each window takes one hold and releases it once.
class SendingMailHold
{
public:
    SendingMailHold() = default;
    ~SendingMailHold() { release(); }
    SendingMailHold(const SendingMailHold &) = delete;
    SendingMailHold &operator=(const SendingMailHold &) = delete;

    void take()
    {
        if (m_held)
            return;
        m_held = true;
        ++s_holders;
        g_bSendingMail = -1;
    }
    void release()
    {
        if (!m_held)
            return;
        m_held = false;
        if (--s_holders == 0)
            g_bSendingMail = 0;
    }
    bool isHeld() const { return m_held; }

private:
    inline static int s_holders = 0;
    bool m_held = false;
};

} // namespace Globals
