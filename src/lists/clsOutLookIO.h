#pragma once

#include "ListViewHelpers.h"
#include "OutlookStore.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The program's one gateway to Outlook (here the folder store of
// OutlookStore.h). Whoever needs Outlook makes its own instance, uses it and
// drops it: the folder picker, the list wizard and its importers, the
// sending engine's Outlook reader, the preview and the campaign windows.
// It fills controls that its callers pass in and owns no window.
//
// How to use it:
// - Folder tree: give setFolderImages the tree's image list
//   (ImageLists::OutlookFolderImageList(), or none), call CreateFolderTree; each
//   node's text is the folder's name, its key (FolderKeyRole) is
//   FolderNodeKey, "Key=" and the entry identifier, and FolderImageRole holds
//   its image number 1 to 8. EntryIDOfNode gives the identifier back.
// - A chosen folder: GetSelectFolder(entry identifier) gives the folder, or
//   nothing when Outlook does not know it; its Items() are read forward with
//   GetFirst/GetNext and told apart by TypeName().
// - Contact columns: CreateFieldNameArry and CreateFieldValueArry share the
//   order of ContactFieldTable, so a contact is one row of a list whose
//   columns are the 36 names.
class clsOutLookIO : public QObject
{
    Q_OBJECT

public:
    // The data roles of the tree nodes and list rows this class fills.
    static constexpr int FolderKeyRole = modUtility::ListItemKeyRole;
    static constexpr int FolderImageRole = modUtility::ListItemKeyRole + 1;

    // Connects at once; without Outlook every later call finds nothing.
    explicit clsOutLookIO(QObject *parent = nullptr,
                          const QString &root = OutlookNameSpace::DefaultRoot());

    // The 36 contact fields whose values make a contact-folder source's
    // columns, in this order.
    static const QStringList &ContactFieldTable();
    // The 39 names the list wizard offers as columns.
    static const QStringList &ContactColumnChoices();
    // "From", "TO" and "CC", the address sources of a mail item.
    static const QStringList &MailItemAddressSources();

    // The address of the first address-list entry of that display name
    // whose address is valid; empty when there is none.
    QString GetAddressByName(const QString &sName) const;
    // Clears the list and adds "From", "TO" and "CC" as unticked check
    // entries, keyed "Key=" and the text.
    void InitialiselvwOutLookMailItem(QListWidget *lvwOutLookMailItem) const;
    // Clears the combo box and adds the 36 field names in brackets.
    void PopulateContactFieldsCombo(QComboBox *cbo) const;
    // True when the contact's value of the bracketed field (one of the 36,
    // any case) holds one of the comma-separated words (any case).
    bool ApplyFilterOutLookContact(const ContactItem &oContact, const QString &sFilterField,
                                   const QString &sFilterValue) const;
    // The contact's 36 values as texts, in ContactFieldTable order: Gender
    // "0", "1" or "2"; Birthday and Anniversary as short dates.
    QStringList CreateFieldValueArry(const ContactItem &oContact) const;
    static QStringList CreateFieldNameArry();
    // Clears the list and adds the 39 column choices as unticked check
    // entries, keyed "Key=" and the name.
    void PopulateContactFieldsListView(QListWidget *lvwColumns) const;
    // Clears the tree and fills it with every folder of every store,
    // expanded, and selects the first top node. Raises Progress for every
    // folder. Without Outlook the tree stays empty and the failure is logged.
    void CreateFolderTree(QTreeWidget *tvwOutLookFolder);
    // The folder of an entry identifier, or nothing.
    std::optional<OutlookFolder> GetSelectFolder(const QString &iSelected) const;

    // The image list the tree's nodes take their icons from: image n is
    // images[n - 1].
    void setFolderImages(const QList<QIcon> &images) { m_images = images; }
    // "Key=" and the folder's entry identifier.
    static QString FolderNodeKey(const OutlookFolder &folder);
    // The entry identifier of a node: its key from its fifth character on.
    static QString EntryIDOfNode(const QTreeWidgetItem *node);
    // The text of a contact's property as a contact-folder source shows it.
    static QString FieldText(const ContactItem &oContact, const QString &name);

Q_SIGNALS:
    // The position reached in the folder collection being walked and its
    // size; raised while the folder tree is built.
    void Progress(qint32 lCurrentItem, qint32 iTotalItems);

private:
    void AddFolderNodes(const QList<OutlookFolder> &folders, QTreeWidget *tree);
    QTreeWidgetItem *newNode(const OutlookFolder &folder, qint32 image);

    OutlookNameSpace m_nameSpace;
    QList<QIcon> m_images;
    QHash<QString, QTreeWidgetItem *> m_nodes; // by key, while the tree is built
};
