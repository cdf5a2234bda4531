/*
 * A widget showing one stored message: caption labels for sender and subject, an attachment list
 * with an Open and Save As menu, and a WebBrowser for the body. ShowMessage hands the work to
 * MessageDisplay, fills the widgets from its result and records the shown id; scope and PageUrl
 * rebuild a MessageDisplay from the store, temp folder and that id, so the files the browser may
 * load follow whichever message is on show. Clear and ShowCaptions forget the id, which leaves the
 * browser no local files to load. Attachment rows carry the saved file's path, and the menu
 * commands read it back from the current row.
 */
#include "MessageViewPane.h"

#include "LogFiles.h"
#include "MailStore.h"
#include "MessageDisplay.h"
#include "UserDialogs.h"
#include "WebBrowser.h"
#include "clsFileController.h"
#include "frmMeaageProperty.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString PropertyTitle = QStringLiteral("Property");
// Where a list row keeps the path of its saved file (the row's tag).
constexpr int TagRole = Qt::UserRole;

QLabel *boldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Bold is set on a copy of the label's own font, so its family and size stay.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel *caption(const char *name, const QString &accessibleName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(accessibleName);
    // Plain text keeps a sender or subject holding markup from being drawn as rich text; the
    // Ignored horizontal policy lets a long subject be cut off instead of widening the pane.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

MessageViewPane::MessageViewPane(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraMessage"));
    lblFrom = caption("lblFrom", QStringLiteral("From"), this);
    lblSubject = caption("lblSubject", QStringLiteral("Subject"), this);

    lswAttachments = new QListWidget(this);
    lswAttachments->setObjectName(QStringLiteral("lswAttachments"));
    lswAttachments->setViewMode(QListView::ListMode);
    lswAttachments->setFlow(QListView::LeftToRight);
    lswAttachments->setWrapping(true);
    // Room for two rows of names plus 10 pixels; with wrapping left to right, further rows scroll.
    lswAttachments->setMaximumHeight(lswAttachments->fontMetrics().height() * 2 + 10);
    lswAttachments->setContextMenuPolicy(Qt::CustomContextMenu);
    lblAttachments = boldLabel(QStringLiteral("Attachments:"), this);
    lblAttachments->setObjectName(QStringLiteral("lblAttachments"));
    lblAttachments->setBuddy(lswAttachments);

    mnuAttachmentPopup = new QMenu(this);
    mnuAttachmentPopup->setObjectName(QStringLiteral("mnuAttachmentPopup"));
    QAction *open = mnuAttachmentPopup->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("mnuAttachment_1"));
    QAction *saveAs = mnuAttachmentPopup->addAction(QStringLiteral("Save As ..."));
    saveAs->setObjectName(QStringLiteral("mnuAttachment_2"));
    // Both actions and a double-click run through mnuAttachment_Click, 1 for Open and 2 for Save
    // As.
    connect(open, &QAction::triggered, this, [this] { mnuAttachment_Click(1); });
    connect(saveAs, &QAction::triggered, this, [this] { mnuAttachment_Click(2); });
    connect(lswAttachments, &QListWidget::itemDoubleClicked, this,
            [this] { mnuAttachment_Click(1); });
    connect(lswAttachments, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &at) {
                // The menu opens only over a row; a right-click on empty space does nothing. The
                // point is mapped from the viewport, where itemAt measures it.
                if (lswAttachments->itemAt(at))
                    mnuAttachmentPopup->popup(lswAttachments->viewport()->mapToGlobal(at));
            });

    webHTMLMsg = new WebBrowser(
        this, BrowserSettings{
                  .JavaScript = false, .Plugins = false, .Silent = true, .OffTheRecord = true});
    webHTMLMsg->setObjectName(QStringLiteral("webHTMLMsg"));
    webHTMLMsg->setAccessibleName(QStringLiteral("Message"));
    // The page on show may open nothing else, the address of a link clicked
    // in it included; what it loads beside itself is checked request by
    // request.
    webHTMLMsg->setLocalPageScope([this] { return scope(); });

    auto *header = new QGridLayout;
    header->addWidget(boldLabel(QStringLiteral("From:"), this), 0, 0);
    header->addWidget(lblFrom, 0, 1);
    header->addWidget(boldLabel(QStringLiteral("Subject:"), this), 1, 0);
    header->addWidget(lblSubject, 1, 1);
    header->addWidget(lblAttachments, 2, 0, Qt::AlignTop);
    header->addWidget(lswAttachments, 2, 1);
    header->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(header);
    layout->addWidget(webHTMLMsg, 1);
    setTabOrder(lswAttachments, webHTMLMsg);
    // The attachment row starts hidden until a message with attachments is shown.
    showAttachments(false);
}

MessageViewPane::~MessageViewPane() = default;

void MessageViewPane::showEvent(QShowEvent *event)
{
    // A drag from the message list shows the no-drop pointer over the
    // view, and nothing dropped there opens in it.
    webHTMLMsg->setAcceptDrops(false);
    // findChildren runs at each show, so inner widgets the browser has made since construction are
    // covered too.
    for (QWidget *inner : webHTMLMsg->findChildren<QWidget *>())
        inner->setAcceptDrops(false);
    QWidget::showEvent(event);
}

QUrl MessageViewPane::PageUrl() const
{
    if (m_shownId.isEmpty() || !m_store)
        return QUrl(QStringLiteral("about:blank"));
    // A temporary MessageDisplay is enough: PagePath needs only the store's path and the id, so it
    // names the file Show wrote.
    return QUrl::fromLocalFile(MessageDisplay(*m_store, m_tempFolder).PagePath(m_shownId));
}

LocalPageScope MessageViewPane::scope() const
{
    // An empty scope while no message is shown or no store is set.
    if (m_shownId.isEmpty() || !m_store)
        return {};
    return MessageDisplay(*m_store, m_tempFolder).Scope(m_shownId);
}

void MessageViewPane::showAttachments(bool shown)
{
    lblAttachments->setVisible(shown);
    lswAttachments->setVisible(shown);
}

void MessageViewPane::Clear()
{
    m_shownId.clear();
    m_html.clear();
    webHTMLMsg->Clear();
    lswAttachments->clear();
    showAttachments(false);
}

void MessageViewPane::ShowCaptions(const QString &from, const QString &subject)
{
    // Forgetting the id stops the page from loading the last message's files; the attachment list
    // stays until ShowMessage or Clear replaces it.
    m_shownId.clear();
    m_html.clear();
    webHTMLMsg->Clear();
    lblFrom->setText(from);
    lblSubject->setText(subject);
}

void MessageViewPane::ShowMessage(const QString &folder, const QString &id,
                                  const QString &rowStatus)
{
    // Without a store nothing happens, not even a cleared page.
    if (!m_store)
        return;
    const DisplayedMessage shown =
        MessageDisplay(*m_store, m_tempFolder).Show(folder, id, rowStatus);
    // Emitted before the outcome is checked: Show may have marked the message read and then
    // failed, and the list can still update the row.
    if (shown.markedRead)
        Q_EMIT MarkedRead(id);
    // A message the folder does not hold leaves the pane as ShowCaptions left it.
    if (shown.outcome == DisplayedMessage::NotStored)
        return;
    if (shown.outcome == DisplayedMessage::Failed) {
        // A failure is only logged; the widgets keep what they showed before.
        modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_lvwMailList_ItemClick_Error: ")
                                  + shown.error);
        return;
    }
    showAttachments(!shown.attachments.isEmpty());
    lswAttachments->clear();
    const QIcon file = QIcon::fromTheme(QStringLiteral("text-x-generic"),
                                        style()->standardIcon(QStyle::SP_FileIcon));
    // Each unsaved attachment is logged as well as marked in its row.
    for (const QString &problem : shown.problems)
        modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_lvwMailList_ItemClick_Error: ")
                                  + problem);
    for (const DisplayedAttachment &attachment : shown.attachments) {
        auto *row = new QListWidgetItem(file, attachment.name);
        row->setData(TagRole, attachment.path);
        row->setToolTip(attachment.name);
        if (attachment.path.isEmpty()) {
            // Named, so the reader knows what the message holds, but with
            // no file to open or save.
            // The note comes first: the names that cannot be saved are the
            // long ones, and a row is as wide as its text.
            row->setText(QStringLiteral("(cannot be saved) ") + attachment.name);
            row->setToolTip(row->text());
            // A disabled row cannot be chosen with the mouse; its empty path is also refused by
            // mnuAttachment_Click.
            row->setFlags(row->flags() & ~Qt::ItemIsEnabled);
        }
        // Each row goes in at position 0, so the list shows the attachments last first: for A, B,
        // C the rows read C, B, A.
        lswAttachments->insertItem(0, row);
    }
    // The id is recorded before navigating, so the scope already allows the new page and its
    // folder when the browser asks for them.
    m_shownId = id;
    m_html = shown.html;
    webHTMLMsg->NavigateFile(shown.page);
}

void MessageViewPane::mnuAttachment_Click(int index)
{
    const QListWidgetItem *row = lswAttachments->currentItem();
    // Nothing happens without a current row, or for a row with no saved file.
    if (!row)
        return;
    const QString path = row->data(TagRole).toString();
    if (path.isEmpty())
        return;
    // Any index other than 1 or 2 does nothing.
    if (index == 1)
        openAttachment(path);
    else if (index == 2)
        saveAttachment(path);
}

void MessageViewPane::openAttachment(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Only files RunsCode flags get the warning; No is the default button, and anything but Yes
    // stops here.
    if (MessageDisplay::RunsCode(path)
        && UserDialogs::message(this, QMessageBox::Warning, QStringLiteral("Open"),
                                QStringLiteral("\"") + name
                                    + QStringLiteral("\" is a program or a script: opening it "
                                                     "can run code on this computer, and mail "
                                                     "from strangers often carries harmful "
                                                     "programs.\r\nOpen it all the same?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // openUrl hands the file to the desktop's program for its type; false brings up a notice
    // instead.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        UserDialogs::message(this, QMessageBox::Warning, QStringLiteral("Open"),
                             QStringLiteral("No program could open \"") + name
                                 + QStringLiteral("\"."));
}

void MessageViewPane::saveAttachment(const QString &path)
{
    // The saved path goes to GetFileName as the starting name; an empty result means no target was
    // chosen.
    const QString target =
        clsFileController().GetFileName(1, QStringLiteral("All Files(*.*)"), path);
    if (target.isEmpty())
        return;
    // The file saved when the message was shown: the message object may
    // hold another message by now.
    if (const QString error = MessageDisplay::CopySavedFile(path, target); !error.isEmpty())
        UserDialogs::message(this, QMessageBox::Warning, QStringLiteral("Save As"), error);
}

void MessageViewPane::mnuProperty_Click(const QString &selectedId)
{
    if (selectedId.isEmpty()) {
        UserDialogs::message(
            this, QMessageBox::Information, PropertyTitle,
            QStringLiteral("Please select a message from the list and try again."));
        return;
    }
    // Without a store the header is empty and the same notice as for an unreadable message is
    // shown.
    const QString header = m_store ? MessageDisplay::HeaderText(*m_store, selectedId) : QString();
    if (header.isEmpty()) {
        UserDialogs::message(this, QMessageBox::Information, PropertyTitle,
                             QStringLiteral("Can not get message property!"));
        return;
    }
    // exec makes the viewer modal: it returns only when the viewer closes, and the viewer is
    // destroyed at the end of the method.
    frmMeaageProperty viewer(this);
    viewer.setMessageProperty(header);
    viewer.exec();
}
