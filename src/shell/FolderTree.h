#pragma once

#include <QObject>
#include <QString>
// Complete for the signal's meta-type, so the item can be queued or spied on.
#include <QTreeWidgetItem>

class QTreeWidget;

// The keys of the folder tree's nodes. Other windows name folders by them,
// in any case ("mailingList" is the "MailingList" folder).
namespace FolderKeys {

inline const QString Root = QStringLiteral("Vevivade");
inline const QString Mail = QStringLiteral("mail");
inline const QString Draft = QStringLiteral("draft");
inline const QString Outbox = QStringLiteral("outbox");
inline const QString SentItem = QStringLiteral("sentitem");
inline const QString SendRules = QStringLiteral("sendrules");
inline const QString MailAccount = QStringLiteral("mailaccount");
inline const QString Rule = QStringLiteral("rule");
inline const QString MailingList = QStringLiteral("MailingList");
inline const QString Template = QStringLiteral("template");

// Whether two folder keys name the same folder.
bool Same(const QString &key, const QString &other);

} // namespace FolderKeys

// The folder tree of the main window's classic mode: the campaign folders,
// the rules, the accounts, the mailing lists and the message drafts. It
// tells of every folder the user picks, by mouse or keyboard; a folder
// selected from code raises nothing.
class FolderTree : public QObject
{
    Q_OBJECT

public:
    // What the right pane brings to the front for a folder.
    enum class Pane { WelcomePage, SendMailPage, RecordList };

    explicit FolderTree(QTreeWidget *treMail);

    // Adds the nodes with their keys and pictures, expands the root and the
    // two folders with children, and selects the root.
    void Build();

    // The width that shows every node's text whole, the tree's frame
    // included.
    int NeededWidth() const;

    // The node with the key, or nullptr.
    QTreeWidgetItem *Node(const QString &key) const;

    // The node's key; empty for no node.
    static QString Key(const QTreeWidgetItem *node);
    static Pane PaneFor(const QString &key);

Q_SIGNALS:
    void NodeClick(QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *m_tree;
    // While a key is held down, a change of the selected node is the
    // user's doing.
    bool m_keyHeld = false;
};
