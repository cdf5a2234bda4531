/*
 * Runs the options side of the campaign editor window: it builds the Tools menu with its priority
 * submenu, the badge strip and the attachment row, and sends menu items and tool-bar keys to their
 * handlers. Every handler reads or writes the CampaignEditorState it shares with the window's
 * other parts, and most set m_bChanged so the next save stores the change. UpdateStatusBadges
 * redraws the badges and the tool-bar tracking button from the priority, the campaign's filter and
 * the tracking switch. Windows outside the campaigns are reached only through the
 * CampaignOptionOpeners given at construction, and each one is skipped when its function is empty.
 */
#include "CampaignOptionsPart.h"

#include "CampaignAttachmentRow.h"
#include "CampaignBadgeStrip.h"
#include "CampaignBadges.h"
#include "CampaignEditorState.h"
#include "CampaignPreview.h"
#include "Clock.h"
#include "ImageBaseAddress.h"
#include "LogFiles.h"
#include "MailingListCheck.h"
#include "OutsideDatabase.h"
#include "ProgramInfo.h"
#include "ScreenPointer.h"
#include "TextHelpers.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "clsMessageEdit.h"
#include "clsRegister.h"
#include "frmMail.h"
#include "frmOption.h"
#include "frmPreview.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

const QString TrackingKey = QStringLiteral("EmailTracking");
// These are the 1-based positions of the Tools menu's entries, so each value is its mnuToolsItem
// index plus one, and 4 is the separator. Reordering the captions in AddMenus must keep them in
// step.
enum ToolsItem {
    Spelling = 1,
    CheckList = 2,
    Options = 3,
    Priority = 5,
    ReadReceipt = 6,
    Tracking = 7
};

QString trackingQuestion()
{
    return QStringLiteral("You did not sign up Email Tracking Account yet. You need to create an "
                          "Email Tracking account before ")
           + QStringLiteral("before using this feature.") + CrLf + CrLf + CrLf
           + QStringLiteral("Do you want to sign up an Email Tracking Account now?");
}

bool trackingAccountKnown()
{
    // The account counts as known once the register holds a non-empty account name. switchTracking
    // asks again after the sign-up window closes.
    return !Globals::g_oRegister.EmailTrackingAccount().isEmpty();
}

} // namespace

CampaignOptionsPart::CampaignOptionsPart(frmMail &window, CampaignEditorState &state,
                                         const CampaignOptionOpeners &openers)
    : m_window(window)
    , m_state(state)
    , m_openers(openers)
{
    Picture1 = new CampaignBadgeStrip;
    attachmentRow = new CampaignAttachmentRow;
    // Clicking the filter badge opens the same options dialog as Tools > Options.
    connect(Picture1, &CampaignBadgeStrip::lblFilter_Click, this,
            &CampaignOptionsPart::lblFilter_Click);
    connect(attachmentRow->lvwAttach, &AttachmentListView::deletePressed, this,
            &CampaignOptionsPart::lvwAttach_Delete);
    // Activating the attachment list makes it the body editor's edit control, when the window has
    // one.
    connect(attachmentRow->lvwAttach, &AttachmentListView::activated, this, [this] {
        if (clsMessageEdit *edit = m_window.MessageEdit())
            edit->setEditControl(attachmentRow->lvwAttach);
    });
}

CampaignOptionsPart::~CampaignOptionsPart() = default;

CampaignEditorParts::OptionsMaker CampaignOptionsPart::Maker(const CampaignOptionOpeners &openers)
{
    // The openers are copied into the lambda, so each window the maker builds gets its own part
    // holding its own copy.
    return [openers](frmMail &window, CampaignEditorState &state) {
        return std::unique_ptr<CampaignOptions>(
            std::make_unique<CampaignOptionsPart>(window, state, openers));
    };
}

QWidget *CampaignOptionsPart::AttachmentRow()
{
    return attachmentRow;
}

QWidget *CampaignOptionsPart::BadgeStrip()
{
    return Picture1;
}

// ---- Menus and tool-bar keys ----------------------------------------------

void CampaignOptionsPart::AddMenus(QMenuBar *menuBar)
{
    mnuTools = menuBar->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    const QStringList captions = {QStringLiteral("&Spelling"),
                                  QStringLiteral("&Check Mailing List"),
                                  QStringLiteral("Options..."),
                                  QStringLiteral("-"),
                                  QStringLiteral("&Priority"),
                                  QStringLiteral("&Request Read Receipt"),
                                  QStringLiteral("&Enable Email Tracking")};
    for (int i = 0; i < captions.size(); ++i) {
        // The 1-based index names the actions mnuToolsItem1 to mnuToolsItem7 and passes the same
        // numbers as ToolsItem to the click handler.
        const int index = i + 1;
        QAction *item = captions[i] == QLatin1String("-") ? mnuTools->addSeparator()
                                                          : mnuTools->addAction(captions[i]);
        item->setObjectName(QStringLiteral("mnuToolsItem") + QString::number(index));
        mnuToolsItem.append(item);
        // The separator has no action, and the Priority item only opens its submenu, so neither is
        // connected.
        if (!item->isSeparator() && index != Priority)
            connect(item, &QAction::triggered, this, [this, index] { mnuToolsItem_Click(index); });
    }
    // The spelling check stays reachable only through the body's own key.
    mnuToolsItem[Spelling - 1]->setVisible(false);
    mnuToolsItem[ReadReceipt - 1]->setCheckable(true);
    mnuToolsItem[Tracking - 1]->setCheckable(true);

    mnuPriority = new QMenu(mnuTools);
    mnuPriority->setObjectName(QStringLiteral("mnuPriority"));
    const QStringList priorities = {QStringLiteral("&High Priority"),
                                    QStringLiteral("&Normal Priority"),
                                    QStringLiteral("&Low Priority")};
    for (int i = 0; i < priorities.size(); ++i) {
        QAction *item = mnuPriority->addAction(priorities[i]);
        item->setObjectName(QStringLiteral("mnuPriorityItems") + QString::number(i + 1));
        item->setCheckable(true);
        mnuPriorityItems.append(item);
        // The submenu entries pass 1, 2 and 3 (High, Normal, Low) to mnuPriorityItems_Click.
        connect(item, &QAction::triggered, this, [this, i] { mnuPriorityItems_Click(i + 1); });
    }
    mnuToolsItem[Priority - 1]->setMenu(mnuPriority);
    // The check marks are set from m_iPriority each time the submenu opens, so a priority set
    // elsewhere, such as on load, also shows.
    connect(mnuPriority, &QMenu::aboutToShow, this, [this] { CheckPriority(m_state.m_iPriority); });
    // Each time Tools opens, the body mode is checked again, so the Tracking item is enabled only
    // in HTML mode.
    connect(mnuTools, &QMenu::aboutToShow, this, &CampaignOptionsPart::followMessageMode);
}

QStringList CampaignOptionsPart::ToolKeys() const
{
    return {QStringLiteral("Check"), QStringLiteral("Attach"), QStringLiteral("Priority"),
            TrackingKey, QStringLiteral("preview")};
}

// Keys are compared without regard to case, and an unknown key does nothing. index matters only
// for "Priority", where it is the priority 1 to 3.
void CampaignOptionsPart::ToolButtonClick(const QString &key, int index)
{
    if (key.compare(QLatin1String("Check"), Qt::CaseInsensitive) == 0)
        mnuToolsItem_Click(CheckList);
    else if (key.compare(QLatin1String("Attach"), Qt::CaseInsensitive) == 0)
        AddAttachmentFile();
    else if (key.compare(QLatin1String("Priority"), Qt::CaseInsensitive) == 0)
        mnuPriorityItems_Click(index);
    else if (key.compare(TrackingKey, Qt::CaseInsensitive) == 0)
        mnuToolsItem_Click(Tracking);
    else if (key.compare(QLatin1String("preview"), Qt::CaseInsensitive) == 0)
        SHowPreview();
}

void CampaignOptionsPart::mnuPriorityItems_Click(int index)
{
    // An index outside 1 to 3 changes neither the priority nor the changed flag.
    if (index < 1 || index > 3)
        return;
    m_state.m_iPriority = qint16(index);
    UpdateStatusBadges();
    m_state.m_bChanged = true;
}

void CampaignOptionsPart::mnuToolsItem_Click(int index)
{
    switch (index) {
    case Spelling:
        // Spelling is passed to the body only when the body offers a "Spelling" key of its own.
        if (CampaignBody *body = m_window.Body();
            body && body->ToolKeys().contains(QStringLiteral("Spelling"), Qt::CaseInsensitive))
            body->ToolButtonClick(QStringLiteral("Spelling"), 0);
        break;
    case CheckList:
        checkRecipient();
        break;
    case Options:
        SelectOption();
        break;
    case ReadReceipt:
        // The toggle starts from the kept switch, not from the check mark the action has already
        // flipped.
        CheckRequestRead(!m_state.m_bRequestRead);
        m_state.m_bChanged = true;
        break;
    case Tracking:
        switchTracking();
        break;
    default:
        break;
    }
}

// ---- Priority, read receipt and tracking ----------------------------------

void CampaignOptionsPart::CheckPriority(qint16 priority)
{
    // Priority 0 (unset) leaves all three entries unchecked; priority 2 checks only Normal.
    for (int i = 0; i < mnuPriorityItems.size(); ++i)
        mnuPriorityItems[i]->setChecked(i + 1 == priority);
}

// A checkable item flips its own mark when chosen; the handlers set the mark
// again from the switch they keep.
void CampaignOptionsPart::CheckRequestRead(bool checked)
{
    m_state.m_bRequestRead = checked;
    mnuToolsItem[ReadReceipt - 1]->setChecked(checked);
}

void CampaignOptionsPart::CheckTracking(bool checked)
{
    m_tracking = checked;
    mnuToolsItem[Tracking - 1]->setChecked(checked);
    UpdateStatusBadges();
}

bool CampaignOptionsPart::TrackingChecked()
{
    return m_tracking;
}

QAction *CampaignOptionsPart::trackingButton() const
{
    // The button is found by the object name "EmailTracking" among the tool bar's children. It is
    // null when the window has no tool bar or no such child, and its callers skip it then.
    return m_window.tlbMail ? m_window.tlbMail->findChild<QAction *>(TrackingKey) : nullptr;
}

void CampaignOptionsPart::followMessageMode()
{
    const bool html = m_state.m_iMessageMode == 1;
    mnuToolsItem[Tracking - 1]->setEnabled(html);
    // Leaving HTML mode turns tracking off, and returning to HTML does not turn it back on.
    if (!html && TrackingChecked())
        CheckTracking(false);
}

void CampaignOptionsPart::switchTracking()
{
    // This runs first so that the item's enabled state matches the current body mode before it is
    // tested.
    followMessageMode();
    if (mnuToolsItem[Tracking - 1]->isEnabled()) {
        // Sign-up is offered only when no account is known, an opener is given and the user
        // answers Yes. The dashboard opens only if the sign-up left an account behind.
        if (!trackingAccountKnown() && m_openers.CreateMailTrackingAccount
            && UserDialogs::message(&m_window, QMessageBox::Question,
                                    QStringLiteral("Track email campaign"), trackingQuestion(),
                                    QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes) {
            m_openers.CreateMailTrackingAccount(&m_window);
            if (trackingAccountKnown() && m_openers.EmailTrack)
                m_openers.EmailTrack();
        }
        // The switch flips only when an account exists. If the user declined or the sign-up made
        // no account, it stays as it was.
        if (trackingAccountKnown()) {
            m_tracking = !m_tracking;
            m_state.m_bChanged = true;
        }
    }
    // The item and the tool-bar button show the switch again.
    CheckTracking(m_tracking);
}

// ---- Badges and options ---------------------------------------------------

void CampaignOptionsPart::UpdateStatusBadges()
{
    // Without a campaign, the filter badge is given an empty filter.
    const clsMailPtr mail = m_window.Object();
    const bool tracking = TrackingChecked();
    Picture1->apply(
        CampaignBadges::For(m_state.m_iPriority, mail ? mail->Filter : QString(), tracking));
    if (QAction *button = trackingButton()) {
        // The button is made checkable each time so that its pressed state can show the switch.
        button->setCheckable(true);
        button->setChecked(tracking);
    }
}

void CampaignOptionsPart::lblFilter_Click()
{
    SelectOption();
}

void CampaignOptionsPart::SelectOption()
{
    const clsMailPtr mail = m_window.Object();
    if (!mail) {
        modUtility::WriteErrorLog(QStringLiteral("frmMail_SelectOption error: No campaign."));
        return;
    }
    // The dialog edits the campaign record directly, so success sets m_bOptionChanged rather than
    // m_bChanged.
    frmOption dialog(&m_window);
    dialog.setMailObject(mail);
    dialog.Prepare(m_window.cboCustomFields);
    dialog.exec();
    // After a cancel, no flag is set and the badges stay as they were.
    if (dialog.Cancelled())
        return;
    m_state.m_bOptionChanged = true;
    UpdateStatusBadges();
}

void CampaignOptionsPart::ClearFilter()
{
    if (const clsMailPtr mail = m_window.Object())
        mail->Filter.clear();
    // Only the filter badge is hidden; the other badges keep their state until the next
    // UpdateStatusBadges.
    Picture1->hideFilter();
    // The cleared filter is stored by the next save.
    m_state.m_bChanged = true;
}

// ---- Check of the recipient -----------------------------------------------

void CampaignOptionsPart::focusRecipient()
{
    m_window.txtTo->setFocus();
    m_window.txtTo->selectAll();
}

void CampaignOptionsPart::checkRecipient()
{
    using MailingListCheck::Kind;
    // Classify decides from the To text which kind of recipient it is, and each kind gets its own
    // message or action below.
    const MailingListCheck::Verdict verdict = MailingListCheck::Classify(m_window.txtTo->text());
    const QString title = MailingListCheck::Title;
    switch (verdict.kind) {
    case Kind::MissingFile:
        UserDialogs::message(&m_window, QMessageBox::Critical, ProgramInfo::Title,
                             MailingListCheck::MissingFileText);
        focusRecipient();
        break;
    case Kind::AccessDatabase:
        UserDialogs::message(&m_window, QMessageBox::Information, title,
                             MailingListCheck::AccessDatabaseText(verdict.path));
        break;
    case Kind::ListFile:
        CheckMailingList(verdict.path);
        break;
    case Kind::OutsideDatabase: {
        OutsideDatabase database;
        // The hourglass shows only while the database opens and is reset before the message, so
        // the pointer is normal while the message waits.
        ScreenPointer::setHourglass();
        const bool opened = database.openLocation(verdict.path);
        ScreenPointer::setDefault();
        UserDialogs::message(
            &m_window, opened ? QMessageBox::Information : QMessageBox::Critical, title,
            MailingListCheck::OutsideDatabaseText(verdict.path, opened, database.errorText()));
        break;
    }
    case Kind::OutlookFolder:
        UserDialogs::message(&m_window, QMessageBox::Information, title,
                             MailingListCheck::OutlookText);
        break;
    // A single valid address needs no message.
    case Kind::ValidAddress:
        break;
    case Kind::InvalidAddress:
        UserDialogs::message(&m_window, QMessageBox::Critical, ProgramInfo::Title,
                             MailingListCheck::InvalidAddressText);
        focusRecipient();
        break;
    }
}

void CampaignOptionsPart::CheckMailingList(const QString &sMailTo)
{
    // The list utility opens only for an existing file and only when an opener is given; otherwise
    // nothing happens and no message shows.
    if (!QFileInfo(sMailTo).isFile() || !m_openers.CheckMailingList)
        return;
    m_openers.CheckMailingList(&m_window, sMailTo);
}

// ---- Attachments ----------------------------------------------------------

QString CampaignOptionsPart::AttachmentList()
{
    return m_colAttach.AttachmentList();
}

void CampaignOptionsPart::PopulateAttachFiles()
{
    const clsMailPtr mail = m_window.Object();
    // With no campaign or an empty attachment field, the current list is left as it was.
    if (!mail || mail->AttachFile.isEmpty())
        return;
    m_colAttach.Populate(mail->AttachFile);
    for (const CampaignAttachments::Entry &entry : m_colAttach.entries()) {
        // Files that are missing stay in the list, and each one is logged on its own line.
        if (entry.missing)
            modUtility::WriteErrorLog(QStringLiteral("frmMail_PopulateAttachFiles error: File '")
                                      + entry.path + QStringLiteral("' not found."));
    }
    ResizeAttach();
}

void CampaignOptionsPart::AddAttachmentFile()
{
    clsFileController files;
    const QString path = files.GetFileName(0, QStringLiteral("All Files(*.*)|*.*"));
    // Storable decides which paths can be kept. A refused path shows the message and changes
    // nothing.
    if (!CampaignAttachments::Storable(path)) {
        UserDialogs::message(&m_window, QMessageBox::Information, m_window.windowTitle(),
                             QStringLiteral("A file whose name or folder holds a comma (,) cannot "
                                            "be attached. Please rename it and try again."));
        return;
    }
    // Only a path the collection accepts marks the campaign changed.
    if (AddAttachment(path))
        m_state.m_bChanged = true;
}

bool CampaignOptionsPart::AddAttachment(const QString &sPath)
{
    if (!m_colAttach.Add(sPath))
        return false;
    ResizeAttach();
    return true;
}

void CampaignOptionsPart::ResizeAttach()
{
    // "Attach:" lines up with the labels of the header's fields above it.
    int labelWidth = 0;
    // The width is the largest size hint among the header labels, skipping null ones: hints of 40,
    // 55, 60 and 48 give 60.
    for (const QLabel *label :
         {m_window.lblFrom, m_window.lblTo, m_window.lblSubject, m_window.lblSend}) {
        if (label)
            labelWidth = qMax(labelWidth, label->sizeHint().width());
    }
    attachmentRow->lblAttach->setMinimumWidth(labelWidth);
    attachmentRow->rebuild(m_colAttach.entries());
}

void CampaignOptionsPart::lvwAttach_Delete()
{
    // The selected paths are removed, then the campaign is flagged changed and the row is rebuilt.
    m_colAttach.Remove(attachmentRow->selectedPaths());
    m_state.m_bChanged = true;
    ResizeAttach();
}

// ---- Base address and preview ---------------------------------------------

void CampaignOptionsPart::ValidImageSource()
{
    // The base line is cleared first, so plain-text mode or a failed source apply leaves no line
    // from an earlier check.
    m_state.m_sBaseHref.clear();
    if (m_state.m_iMessageMode != 1)
        return;
    QString html;
    if (CampaignBody *body = m_window.Body()) {
        // If the body's source cannot be applied, the check stops with the base line left empty.
        if (!body->ApplySource())
            return;
        html = body->DocumentHTML();
    } else if (const clsMailPtr mail = m_window.Object()) {
        html = mail->MessageHTML123;
    }
    m_state.m_sBaseHref = ImageBaseAddress::BaseHrefFor(&m_window, html);
}

void CampaignOptionsPart::SHowPreview()
{
    // If ValidForm refuses, no preview is shown.
    if (!m_window.ValidForm())
        return;
    CampaignPreview::Input input;
    input.from = m_window.cboFrom->currentText();
    input.priority = m_state.m_iPriority;
    input.subject = m_window.txtSubject->text();
    const QAction *button = trackingButton();
    // Tracking is read from the tool-bar button's check, not from m_tracking; without a button it
    // is false.
    input.tracking = button && button->isChecked();
    if (CampaignBody *body = m_window.Body()) {
        if (m_state.m_iMessageMode == 1) {
            // An empty source box passes no body: the preview shows the one
            // it was given last.
            if (!body->SourceShownEmpty()) {
                // If the source cannot be applied, no preview is shown.
                if (!body->ApplySource())
                    return;
                input.body = body->DocumentHTML();
            }
        } else {
            input.body = CampaignPreview::PlainTextAsHtml(body->PlainText());
        }
    }
    input.to = m_window.txtTo->text();
    // The entry index is passed as it is, and CampaignPreview::Fill turns it into a send time.
    input.sendTime = m_window.cboSentTime->currentIndex();
    input.sendAt = m_window.dtSentTime->dateTime();
    input.now = Clock::currentDateTime();
    input.attachments = AttachmentList();
    // The preview window is one shared instance; each preview overwrites the properties that Fill
    // sets.
    frmPreview *preview = frmPreview::instance();
    CampaignPreview::Fill(input, preview->properties());
    preview->Show();
}
