#pragma once

#include <QString>
#include <QtGlobal>

// The campaign editor's window-level state, one set per frmMail. The
// header, the body and the options and badges of the window all read and
// write it; everything starts as zero, false or empty.
struct CampaignEditorState
{
    // The campaign had id 0 when the window loaded and is not stored yet.
    bool m_bNewMail = false;
    // Something the user edited since loading or the last save.
    bool m_bChanged = false;
    // The Options dialog changed the record directly.
    bool m_bOptionChanged = false;
    // Body mode: 1 HTML, 2 plain text.
    qint32 m_iMessageMode = 0;
    // 1 High, 2 Normal, 3 Low; 0 until set.
    qint16 m_iPriority = 0;
    bool m_bRequestRead = false;
    // A key was pressed in the send-time picker, and whether the picker
    // reported a change of its value after it.
    bool m_bSendTimeTyped = false;
    bool m_bSendTimeChanged = false;
    // The recipient kind of the To text (modUtility::AddressType).
    qint32 m_iAddressType = 0;
    // The base-address line kept by the image base-address check; "" when none.
    QString m_sBaseHref;
    // The To text changed since the personalise fields were last refreshed.
    bool m_bToChanged = false;
    // The personalise-field list is being refilled: a selection inserts nothing.
    bool m_bFillingFields = false;
};
