/*
 * Keeps a QTreeWidget of one root node, with a flat row of folder nodes under it, in step with the
 * folder list of mailbox.ini and with a MailStore. PopulateMailFolder must follow AddRoot: it
 * reads the file, adds a node per folder and makes any folder the store lacks. New and Delete
 * folder change only the tree and set m_changed, without which SaveMailFolder writes nothing.
 * Clicks, keyboard moves and drops reach the message list only through the MailList callbacks. An
 * event filter on the tree and on its viewport turns the Delete and Menu keys, right clicks and
 * drags of the list's mime type into these actions.
 */
#include "MailFolderTree.h"

#include "LogFiles.h"
#include "MailFolderList.h"
#include "MailStore.h"
#include "ProgramInfo.h"
#include "TextFiles.h"
#include "UserDialogs.h"
#include "clsFileController.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

namespace {

const QString NewFolderTitle = QStringLiteral("Create New Mail Folder");

// Every folder lookup and every comparison with the listed folder goes through this, so "inbox"
// and "Inbox" count as one folder.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString keyOf(const QTreeWidgetItem *node)
{
    return node->data(0, Qt::UserRole).toString();
}

} // namespace

MailFolderTree::MailFolderTree(QTreeWidget *tree, const QString &dragMimeType, MailList list,
                               QObject *parent)
    : QObject(parent)
    , m_tree(tree)
    , m_viewport(tree->viewport())
    , m_dragMimeType(dragMimeType)
    , m_list(std::move(list))
{
    mnuMailFolderPopup = new QMenu(QStringLiteral("MailFolder"), m_tree);
    mnuMailFolderPopup->setObjectName(QStringLiteral("mnuMailFolderPopup"));
    const QStringList captions{QStringLiteral("New Folder"), QStringLiteral("Delete Folder")};
    // The action numbers 1 and 2 follow the captions' order and are what mnuMailFolder_Click and
    // the Delete key expect; reordering the captions would swap what the items do.
    for (int index = 1; index <= captions.size(); ++index) {
        QAction *item = mnuMailFolderPopup->addAction(captions.at(index - 1));
        item->setObjectName(QStringLiteral("mnuMailFolder_") + QString::number(index));
        connect(item, &QAction::triggered, this, [this, index] { mnuMailFolder_Click(index); });
    }

    // Key events arrive at the tree, while mouse and drag events arrive at its viewport, so both
    // are filtered and both must accept drops.
    m_tree->setAcceptDrops(true);
    m_viewport->setAcceptDrops(true);
    m_tree->installEventFilter(this);
    m_viewport->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { trwMailFolder_NodeClick(node); });
    // Moving through the tree by keyboard lists the folder as a click does.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        // m_selecting is set while the program itself moves the current item, so only the user's
        // moves load a folder.
        if (!m_selecting)
            trwMailFolder_NodeClick(node);
    });
}

QTreeWidgetItem *MailFolderTree::AddRoot(const QString &accountName)
{
    auto *node = new QTreeWidgetItem(m_tree, {QStringLiteral("Mailbox - ") + accountName});
    // root() finds the root by this key and not by its text, which carries the account name.
    node->setData(0, Qt::UserRole, RootKey);
    node->setIcon(0, QIcon::fromTheme(QStringLiteral("mail-send-receive")));
    node->setExpanded(true);
    m_tree->scrollToItem(node);
    return node;
}

QTreeWidgetItem *MailFolderTree::root() const
{
    // Returns null until AddRoot has run; callers check for it before adding folders.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (keyOf(m_tree->topLevelItem(i)) == RootKey)
            return m_tree->topLevelItem(i);
    }
    return nullptr;
}

// Keys are unique in the tree, the root's among them.
QTreeWidgetItem *MailFolderTree::folderNode(const QString &key) const
{
    QTreeWidgetItem *top = root();
    if (!top)
        return nullptr;
    // A key equal to RootKey in any case gives the root, so a typed folder name like "rootmailbox"
    // is found and is reported as existing.
    if (sameName(key, RootKey))
        return top;
    // Only the root's direct children are searched, because folders are never nested.
    for (int i = 0; i < top->childCount(); ++i) {
        if (sameName(keyOf(top->child(i)), key))
            return top->child(i);
    }
    return nullptr;
}

QTreeWidgetItem *MailFolderTree::addFolder(const QString &name)
{
    // The parent is root(), so callers first make sure a root exists.
    auto *node = new QTreeWidgetItem(root(), {name});
    node->setData(0, Qt::UserRole, name);
    node->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
    return node;
}

QStringList MailFolderTree::FolderNames() const
{
    QStringList names;
    if (const QTreeWidgetItem *top = root()) {
        // The node texts in tree order, which is what Join writes to the file; a new folder comes
        // last.
        for (int i = 0; i < top->childCount(); ++i)
            names << top->child(i)->text(0);
    }
    return names;
}

void MailFolderTree::PopulateMailFolder(const QSharedPointer<MailStore> &store,
                                        const QString &mailBoxPath)
{
    const QString heading = QStringLiteral("PopulateMailFolder_Error: ");
    m_store = store;
    m_iniPath = mailBoxPath + QLatin1Char('/') + MailFolderList::FileName;
    QString text;
    // With no file, text stays empty, and Parse makes that the single folder "Inbox".
    if (QFileInfo::exists(m_iniPath)) {
        QString error;
        const std::optional<QString> read = TextFile::read(m_iniPath, &error);
        if (!read) {
            // Nothing was read, so nothing may be written back over it.
            m_iniPath.clear();
            modUtility::WriteErrorLog(heading + error);
            return;
        }
        text = *read;
    }
    if (!root())
        return;
    // Empty parts such as the middle of "a;;b" are skipped. A second listing of a name, in any
    // case, is logged and dropped from the tree, so the file loses it only when a later change
    // makes SaveMailFolder write.
    for (const QString &name : MailFolderList::Parse(text)) {
        if (name.isEmpty())
            continue;
        if (folderNode(name)) {
            modUtility::WriteErrorLog(heading + QStringLiteral("the folder '") + name
                                      + QStringLiteral("' is listed twice"));
            continue;
        }
        addFolder(name);
        // CreateFolder is tried only when CheckFolder does not report Ok. m_store is used without
        // a null check, which is why this is only for a store that opened.
        if (m_store->CheckFolder(name) != MailStore::Ok
            && m_store->CreateFolder(name) != MailStore::Ok)
            modUtility::WriteErrorLog(heading + QStringLiteral("the folder '") + name
                                      + QStringLiteral("' cannot be created in the mail store"));
    }
    QTreeWidgetItem *inbox = folderNode(MailFolderList::Inbox);
    // Without an Inbox node nothing is selected and the list is left as it is.
    if (!inbox || inbox == root()) {
        modUtility::WriteErrorLog(heading + QStringLiteral("there is no mail folder 'Inbox'"));
        return;
    }
    // The flag keeps the currentItemChanged handler from loading Inbox: selecting it here is not a
    // click.
    m_selecting = true;
    m_tree->setCurrentItem(inbox);
    m_selecting = false;
}

void MailFolderTree::SaveMailFolder()
{
    // An empty path means the file could not be read, and writing would replace names this window
    // never saw.
    if (!m_changed || m_iniPath.isEmpty())
        return;
    clsFileController files;
    // m_changed stays set when the write fails, so a later call tries again.
    if (files.WriteTextFile(m_iniPath, MailFolderList::Join(FolderNames())))
        m_changed = false;
    else
        modUtility::WriteErrorLog(QStringLiteral("SaveMailFolder_Error: ") + m_iniPath
                                  + QStringLiteral(" could not be written"));
}

void MailFolderTree::mnuMailFolder_Click(int index)
{
    if (index == 1)
        newFolder();
    else if (index == 2)
        deleteFolder();
}

void MailFolderTree::newFolder()
{
    const std::optional<QString> typed = UserDialogs::inputText(
        m_tree, NewFolderTitle, QStringLiteral("Please enter the name of the new mail folder:"));
    // No value means the dialog gave no text, and nothing further happens.
    if (!typed)
        return;
    QString refusal;
    const std::optional<QString> name = MailFolderList::NewFolderName(*typed, refusal);
    // NewFolderName returns no name both for a blank entry and for a refused one; only a non-empty
    // refusal tells them apart, so it is checked first and a blank entry is ignored in silence.
    if (!refusal.isEmpty()) {
        UserDialogs::message(m_tree, QMessageBox::Warning, NewFolderTitle, refusal);
        return;
    }
    if (!name)
        return;
    // The check ignores case, so "INBOX" is refused while "Inbox" exists.
    if (folderNode(*name)) {
        const QString error =
            QStringLiteral("A mail folder named '") + *name + QStringLiteral("' already exists.");
        modUtility::WriteErrorLog(QStringLiteral("MailFolder_Click") + error);
        UserDialogs::message(m_tree, QMessageBox::Critical, ProgramInfo::Title, error);
        return;
    }
    if (!root())
        return;
    // Only the tree gains the node. The store folder is made when the file is next loaded or when
    // messages are first dropped on it.
    addFolder(*name);
    m_changed = true;
}

void MailFolderTree::deleteFolder()
{
    const auto fail = [this](const QString &error) {
        modUtility::WriteErrorLog(QStringLiteral("MailFolder_Click") + error);
        UserDialogs::message(m_tree, QMessageBox::Critical, ProgramInfo::Title, error);
    };
    const QTreeWidgetItem *selected = m_tree->currentItem();
    if (!selected) {
        fail(QStringLiteral("No mail folder is selected."));
        return;
    }
    // The selected node's text is looked up again after the question, so the node that gets
    // deleted is the one found by that name.
    const QString text = selected->text(0);
    if (UserDialogs::message(m_tree, QMessageBox::Information, QStringLiteral("Delete Mail Folder"),
                             QStringLiteral("Are you sure you want to delete mail folder '") + text
                                 + QStringLiteral("'?"),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QTreeWidgetItem *node = folderNode(text);
    if (!node || node == root()) {
        // The root's text is "Mailbox - " and the account, which no folder key matches, so the
        // root lands here and gets its own message.
        fail(selected == root()
                 ? QStringLiteral("The mailbox itself cannot be deleted.")
                 : QStringLiteral("There is no mail folder named '") + text + QStringLiteral("'."));
        return;
    }
    // The list keeps showing what it shows: only a click lists a folder.
    m_selecting = true;
    // Only the node is deleted; no MailStore call is made here.
    delete node;
    m_selecting = false;
    m_changed = true;
}

void MailFolderTree::trwMailFolder_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString text = node->text(0);
    // Clicking the folder already listed, in any case, does not reload it.
    if (!sameName(text, m_list.currentFolder()))
        m_list.loadMails(text);
}

void MailFolderTree::DropOn(QTreeWidgetItem *node)
{
    const QString source = m_list.currentFolder();
    // A drop on empty space (null) or on the folder being shown moves nothing, but the highlight
    // is still cleared below.
    if (node && !sameName(node->text(0), source)) {
        if (m_list.rowCount() > 0 && m_store) {
            const QString target = node->text(0);
            // The result of CreateFolder is not checked: a failure shows up as failed moves.
            if (m_store->CheckFolder(target) != MailStore::Ok)
                m_store->CreateFolder(target);
            QStringList moved;
            // Each id is moved on its own. With three ids selected and one failing, two rows leave
            // the list and the failed one stays.
            for (const QString &id : m_list.selectedIds()) {
                if (m_store->MoveMessage(source, target, id) == MailStore::Ok) {
                    moved << id;
                } else {
                    // The row stays: the message did not leave its folder.
                    modUtility::WriteErrorLog(QStringLiteral("trwMailFolder_DragDrop_Error: "
                                                             "the message ")
                                              + id + QStringLiteral(" could not be moved from '")
                                              + source + QStringLiteral("' to '") + target
                                              + QStringLiteral("'"));
                }
            }
            m_list.removeIds(moved);
        }
        // clearMessageView is an optional std::function, so it is tested before the call.
        if (m_list.rowCount() == 0 && m_list.clearMessageView)
            m_list.clearMessageView();
    }
    setDropHighlight(nullptr);
}

void MailFolderTree::setDropHighlight(QTreeWidgetItem *node)
{
    // DragMove comes again and again over the same node; returning early avoids repainting it each
    // time.
    if (node == m_dropHighlight)
        return;
    if (m_dropHighlight) {
        // Clearing the roles, rather than setting colours, gives the node back the style's default
        // look.
        m_dropHighlight->setData(0, Qt::BackgroundRole, QVariant());
        m_dropHighlight->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_dropHighlight = node;
    if (node) {
        node->setBackground(0, m_tree->palette().highlight());
        node->setForeground(0, m_tree->palette().highlightedText());
    }
}

bool MailFolderTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The Delete key takes the same path as the menu's Delete Folder item, including its
        // confirmation.
        if (key == Qt::Key_Delete) {
            mnuMailFolder_Click(2);
            return true;
        }
        if (key == Qt::Key_Menu) {
            // The menu opens at the centre of the current node, mapped from viewport to screen
            // coordinates.
            const QRect place = m_tree->visualItemRect(m_tree->currentItem());
            mnuMailFolderPopup->popup(m_viewport->mapToGlobal(place.center()));
            return true;
        }
    }
    // The tree may be part destroyed when its last events come: only
    // pointers are compared.
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the right button is taken; a left click passes on, so itemClicked still fires.
        if (mouse->button() == Qt::RightButton) {
            mnuMailFolderPopup->popup(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Returning false for other drags leaves them to the tree's own handling.
        if (!drag->mimeData()->hasFormat(m_dragMimeType))
            return false;
        // The item under the cursor is highlighted, or none over empty space; the enter and the
        // move events must both be accepted for the drop to follow.
        setDropHighlight(m_tree->itemAt(drag->position().toPoint()));
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        setDropHighlight(nullptr);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasFormat(m_dragMimeType))
            return false;
        // The highlight is set again from the drop point, because DropOn acts on m_dropHighlight.
        setDropHighlight(m_tree->itemAt(drop->position().toPoint()));
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        DropOn(m_dropHighlight);
        // Returning true keeps QTreeWidget's own drop handling from running on these rows.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
