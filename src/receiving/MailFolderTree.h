#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

class MailStore;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// The folder tree of a receive window (trwMailFolder): the root "Mailbox -"
// and the account's name, one node per folder of the account's mail store,
// the folder names kept in "mailbox.ini", New and Delete folder from its
// pop-up menu (and the Delete key), a click listing a folder's messages, and
// messages dragged from the message list moved into the folder they are
// dropped on. Folder names compare without regard to case; a node's key
// (Qt::UserRole) is its folder name, the root's is "RootMailbox".
//
// The file is written only when this window changed the folders: a window
// whose store did not open, or a hidden scheduled one, must not overwrite
// the names another window keeps.
class MailFolderTree : public QObject
{
    Q_OBJECT

public:
    static inline const QString RootKey = QStringLiteral("RootMailbox");

    // What the tree asks of the message list beside it.
    struct MailList
    {
        std::function<QString()> currentFolder; // m_sCurrentFolder
        std::function<void(const QString &folder)> loadMails;
        std::function<QStringList()> selectedIds; // highlighted rows, in shown order
        std::function<void(const QStringList &ids)> removeIds;
        std::function<int()> rowCount;
        // Blanks the message view once the list is empty (may be unset).
        std::function<void()> clearMessageView;
    };

    // Drives tree; drags carrying dragMimeType are moves of the list's
    // selected rows.
    MailFolderTree(QTreeWidget *tree, const QString &dragMimeType, MailList list,
                   QObject *parent = nullptr);

    // The root node, expanded and scrolled into view.
    QTreeWidgetItem *AddRoot(const QString &accountName);

    // The folders of mailBoxPath's "mailbox.ini" under the root, each made
    // in the store when missing, then "Inbox" selected (no click follows).
    // Only for a store that opened.
    void PopulateMailFolder(const QSharedPointer<MailStore> &store, const QString &mailBoxPath);
    // Writes the folder names when New or Delete folder changed them.
    void SaveMailFolder();
    bool Changed() const { return m_changed; }
    // The folder names in tree order.
    QStringList FolderNames() const;

    // The pop-up menu's items: 1 New Folder, 2 Delete Folder.
    void mnuMailFolder_Click(int index);
    void trwMailFolder_NodeClick(QTreeWidgetItem *node);
    // The drop of the list's selected rows on a node (none: empty space).
    void DropOn(QTreeWidgetItem *node);

    QMenu *mnuMailFolderPopup = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *root() const;
    QTreeWidgetItem *folderNode(const QString &key) const;
    QTreeWidgetItem *addFolder(const QString &name);
    void newFolder();
    void deleteFolder();
    void setDropHighlight(QTreeWidgetItem *node);

    QTreeWidget *m_tree;
    QWidget *m_viewport;
    QString m_dragMimeType;
    MailList m_list;
    QSharedPointer<MailStore> m_store;
    QString m_iniPath;
    QTreeWidgetItem *m_dropHighlight = nullptr;
    bool m_changed = false;
    bool m_selecting = false; // a selection made by the program, not a click
};
