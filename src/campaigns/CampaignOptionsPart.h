#pragma once

#include "CampaignAttachments.h"
#include "CampaignEditorParts.h"

#include <QList>
#include <QObject>

#include <functional>

class CampaignAttachmentRow;
class CampaignBadgeStrip;
class QAction;
class QMenu;

// The windows the options open that are built above the campaigns.
struct CampaignOptionOpeners
{
    // The tracking-account sign-up, modal over owner; it stores the account
    // it creates in g_oRegister.
    std::function<void(QWidget *owner)> CreateMailTrackingAccount;
    // The tracking dashboard, modeless.
    std::function<void()> EmailTrack;
    // The list utility, modal over owner, sorting listFile into itself.
    std::function<void(QWidget *owner, const QString &listFile)> CheckMailingList;
};

// The campaign editor's options and badges: the Tools menu with its
// priority submenu, the badge strip, the attachment row, the image
// base-address check and the preview.
class CampaignOptionsPart final : public QObject, public CampaignOptions
{
    Q_OBJECT

public:
    CampaignOptionsPart(frmMail &window, CampaignEditorState &state,
                        const CampaignOptionOpeners &openers);
    ~CampaignOptionsPart() override;

    // The maker every editor window uses.
    static CampaignEditorParts::OptionsMaker Maker(const CampaignOptionOpeners &openers);

    QWidget *AttachmentRow() override;
    QWidget *BadgeStrip() override;
    void AddMenus(QMenuBar *menuBar) override;
    QString AttachmentList() override;
    void PopulateAttachFiles() override;
    void UpdateStatusBadges() override;
    void ClearFilter() override;
    void ValidImageSource() override;
    void CheckPriority(qint16 priority) override;
    void CheckRequestRead(bool checked) override;
    void CheckTracking(bool checked) override;
    bool TrackingChecked() override;
    QStringList ToolKeys() const override;
    void ToolButtonClick(const QString &key, int index) override;

    void mnuPriorityItems_Click(int index);
    void mnuToolsItem_Click(int index);
    void lblFilter_Click();
    void CheckMailingList(const QString &sMailTo);
    void AddAttachmentFile();
    bool AddAttachment(const QString &sPath);
    void SHowPreview();

    QMenu *mnuTools = nullptr;
    // Items 1 to 7 in menu order, the separator included.
    QList<QAction *> mnuToolsItem;
    QMenu *mnuPriority = nullptr;
    QList<QAction *> mnuPriorityItems;
    CampaignBadgeStrip *Picture1 = nullptr;
    CampaignAttachmentRow *attachmentRow = nullptr;

private:
    void SelectOption();
    // Rebuilds the attachment list from m_colAttach; the row shows while it
    // has one.
    void ResizeAttach();
    void lvwAttach_Delete();
    void checkRecipient();
    void switchTracking();
    // Tracking needs an HTML body: the item and the button follow the mode.
    void followMessageMode();
    QAction *trackingButton() const;
    void focusRecipient();

    frmMail &m_window;
    CampaignEditorState &m_state;
    CampaignOptionOpeners m_openers;
    CampaignAttachments m_colAttach;
    // The tracking switch, shown by the check of Tools item 7.
    bool m_tracking = false;
};
