/*
 * Connects the name space object to the picker's Qt widgets. One ordered field table drives the
 * filter combo, the filter test and the value and name arrays, so a contact's values line up with
 * the names by index. CreateFolderTree walks the stores and their folders depth first. While it
 * builds, m_nodes maps each node key to its tree item so a folder can find its parent's item. Keys
 * are "Key=" plus the entry ID, which EntryIDOfNode turns back into the ID.
 */
#include "clsOutLookIO.h"

#include "AddressCheck.h"
#include "LogFiles.h"
#include "TextHelpers.h"

#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QTreeWidget>

using modUtility::WriteErrorLog;

namespace {

const QString kKeyPrefix = QStringLiteral("Key=");

// Outlook's image of a folder kind: 1 mail to 7 posts, 8 for anything else.
qint32 imageOfKind(qint32 kind)
{
    // Kinds 0 to 6 give images 1 to 7, so kind 2 gives image 3; a negative kind or one above 6
    // gives 8, the image stores use too.
    return kind >= 0 && kind <= 6 ? kind + 1 : 8;
}

void addCheckEntries(QListWidget *list, const QStringList &texts)
{
    list->clear();
    for (const QString &text : texts) {
        // The list takes each item as it is made. Every item starts unticked and carries "Key="
        // plus its text, such as "Key=From", in the key role.
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(modUtility::ListItemKeyRole, QString(kKeyPrefix + text));
    }
}

} // namespace

clsOutLookIO::clsOutLookIO(QObject *parent, const QString &root)
    : QObject(parent)
    , m_nameSpace(root)
{}

const QStringList &clsOutLookIO::ContactFieldTable()
{
    // These 36 names keep a fixed order, which CreateFieldValueArry and CreateFieldNameArry both
    // follow, so value i belongs to name i.
    static const QStringList names = {
        QStringLiteral("Email1Address"),
        QStringLiteral("Email2Address"),
        QStringLiteral("Email3Address"),
        QStringLiteral("FirstName"),
        QStringLiteral("LastName"),
        QStringLiteral("FullName"),
        QStringLiteral("Gender"),
        QStringLiteral("JobTitle"),
        QStringLiteral("MailingAddress"),
        QStringLiteral("MobileTelephoneNumber"),
        QStringLiteral("NickName"),
        QStringLiteral("Spouse"),
        QStringLiteral("Title"),
        QStringLiteral("Birthday"),
        QStringLiteral("TelexNumber"),
        QStringLiteral("WebPage"),
        QStringLiteral("AssistantName"),
        QStringLiteral("AssistantTelephoneNumber"),
        QStringLiteral("BusinessTelephoneNumber"),
        QStringLiteral("Business2TelephoneNumber"),
        QStringLiteral("BusinessAddress"),
        QStringLiteral("BusinessFaxNumber"),
        QStringLiteral("HomeTelephoneNumber"),
        QStringLiteral("Home2TelephoneNumber"),
        QStringLiteral("CompanyMainTelephoneNumber"),
        QStringLiteral("CompanyName"),
        QStringLiteral("Department"),
        QStringLiteral("Account"),
        QStringLiteral("Anniversary"),
        QStringLiteral("BillingInformation"),
        QStringLiteral("CallbackTelephoneNumber"),
        QStringLiteral("CarTelephoneNumber"),
        QStringLiteral("Categories"),
        QStringLiteral("OtherAddress"),
        QStringLiteral("OtherTelephoneNumber"),
        QStringLiteral("OtherFaxNumber"),
    };
    return names;
}

const QStringList &clsOutLookIO::ContactColumnChoices()
{
    static const QStringList names = [] {
        QStringList choices = ContactFieldTable();
        // BusinessFaxNumber is entry 21, so at is 22. Inserting at that index in reverse leaves
        // BusinessHomePage, HomeAddress, HomeFaxNumber after it, 39 choices in all. None of the
        // three is in ContactFieldTable, so the value array has nothing for them.
        const qsizetype at = choices.indexOf(QStringLiteral("BusinessFaxNumber")) + 1;
        choices.insert(at, QStringLiteral("HomeFaxNumber"));
        choices.insert(at, QStringLiteral("HomeAddress"));
        choices.insert(at, QStringLiteral("BusinessHomePage"));
        return choices;
    }();
    return names;
}

const QStringList &clsOutLookIO::MailItemAddressSources()
{
    // The texts, "TO" in capitals included, are shown as written and stored in each entry's key.
    static const QStringList sources = {QStringLiteral("From"), QStringLiteral("TO"),
                                        QStringLiteral("CC")};
    return sources;
}

QString clsOutLookIO::GetAddressByName(const QString &sName) const
{
    // The first list whose entry passes every test wins; later lists are not asked.
    for (const AddressList &list : m_nameSpace.AddressLists()) {
        const AddressEntry *entry = list.Item(sName);
        // The entry's own name must begin with sName, in any case: asking "sales" accepts "Sales
        // Team". An entry with no address is passed over.
        if (!entry || !entry->Name.startsWith(sName, Qt::CaseInsensitive)
            || entry->Address.isEmpty())
            continue;
        // An address that fails the check moves the search on to the next list; no match at all
        // gives an empty string.
        if (modUtility::IsValidEmailAddress(entry->Address))
            return entry->Address;
    }
    return {};
}

void clsOutLookIO::InitialiselvwOutLookMailItem(QListWidget *lvwOutLookMailItem) const
{
    addCheckEntries(lvwOutLookMailItem, MailItemAddressSources());
}

void clsOutLookIO::PopulateContactFieldsCombo(QComboBox *cbo) const
{
    cbo->clear();
    // Items are bracketed, such as "[FirstName]", the form ApplyFilterOutLookContact matches.
    for (const QString &name : ContactFieldTable())
        cbo->addItem(QLatin1Char('[') + name + QLatin1Char(']'));
}

bool clsOutLookIO::ApplyFilterOutLookContact(const ContactItem &oContact,
                                             const QString &sFilterField,
                                             const QString &sFilterValue) const
{
    for (const QString &name : ContactFieldTable()) {
        // The field is compared in brackets, in any case. A field not in the table, or one given
        // without brackets, filters every contact out.
        if (sFilterField.compare(QLatin1Char('[') + name + QLatin1Char(']'), Qt::CaseInsensitive)
            == 0)
            return modUtility::ContainsKeyword(FieldText(oContact, name), sFilterValue);
    }
    return false;
}

QString clsOutLookIO::FieldText(const ContactItem &oContact, const QString &name)
{
    const QVariant value = oContact.Property(name);
    switch (value.typeId()) {
    // Dates and date-times use the current locale's short format, so the text follows the user's
    // locale settings.
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

QStringList clsOutLookIO::CreateFieldValueArry(const ContactItem &oContact) const
{
    QStringList values;
    for (const QString &name : ContactFieldTable())
        values << FieldText(oContact, name);
    return values;
}

QStringList clsOutLookIO::CreateFieldNameArry()
{
    return ContactFieldTable();
}

void clsOutLookIO::PopulateContactFieldsListView(QListWidget *lvwColumns) const
{
    addCheckEntries(lvwColumns, ContactColumnChoices());
}

void clsOutLookIO::CreateFolderTree(QTreeWidget *tvwOutLookFolder)
{
    const QList<OutlookFolder> stores = m_nameSpace.Folders();
    tvwOutLookFolder->clear();
    m_nodes.clear();
    // Progress starts at zero of the store count even when the name space proves unavailable and
    // the tree stays empty.
    Q_EMIT Progress(0, qint32(stores.size()));
    if (!m_nameSpace.IsAvailable()) {
        WriteErrorLog(QStringLiteral("clsOutLookIO_CreateFolderTree: Outlook is not available: "
                                     "there is no folder ")
                      + m_nameSpace.Root());
        return;
    }
    AddFolderNodes(stores, tvwOutLookFolder);
    // The map is emptied after the build, so it keeps no pointers to items the tree owns and
    // deletes on its next clear.
    m_nodes.clear();
    if (tvwOutLookFolder->topLevelItemCount() > 0)
        tvwOutLookFolder->setCurrentItem(tvwOutLookFolder->topLevelItem(0));
}

QTreeWidgetItem *clsOutLookIO::newNode(const OutlookFolder &folder, qint32 image)
{
    auto *node = new QTreeWidgetItem(QStringList(folder.Name()));
    const QString key = FolderNodeKey(folder);
    node->setData(0, FolderKeyRole, key);
    node->setData(0, FolderImageRole, image);
    // image counts from 1; the icon is set only when m_images has that many entries, so image 8
    // needs 8.
    if (image <= m_images.size())
        node->setIcon(0, m_images.at(image - 1));
    // Recording the node lets the child folders, placed later, find it by this key.
    m_nodes.insert(key, node);
    return node;
}

void clsOutLookIO::AddFolderNodes(const QList<OutlookFolder> &folders, QTreeWidget *tree)
{
    qint32 position = 0;
    for (const OutlookFolder &folder : folders) {
        // position counts within this list only, so each level reports its own progress, 1/3 to
        // 3/3 for three subfolders.
        Q_EMIT Progress(++position, qint32(folders.size()));
        if (folder.IsStore()) {
            tree->addTopLevelItem(newNode(folder, 8));
        } else if (QTreeWidgetItem *parent = m_nodes.value(kKeyPrefix + folder.ParentEntryID())) {
            QTreeWidgetItem *node = newNode(folder, imageOfKind(folder.DefaultItemType()));
            parent->addChild(node);
            // Every ancestor is expanded and the view scrolls to the new node, so the tree unfolds
            // as it fills.
            for (QTreeWidgetItem *up = parent; up; up = up->parent())
                up->setExpanded(true);
            tree->scrollToItem(node);
        }
        const QList<OutlookFolder> children = folder.Folders();
        // Subfolders are placed right after their folder, depth first; this order lets the parent
        // lookup above succeed.
        if (!children.isEmpty())
            AddFolderNodes(children, tree);
    }
}

std::optional<OutlookFolder> clsOutLookIO::GetSelectFolder(const QString &iSelected) const
{
    return m_nameSpace.GetFolderFromID(iSelected);
}

QString clsOutLookIO::FolderNodeKey(const OutlookFolder &folder)
{
    return kKeyPrefix + folder.EntryID();
}

QString clsOutLookIO::EntryIDOfNode(const QTreeWidgetItem *node)
{
    // Strips the prefix FolderNodeKey adds, so "Key=ABC" gives "ABC"; a null node gives an empty
    // string.
    return node ? node->data(0, FolderKeyRole).toString().mid(kKeyPrefix.size()) : QString();
}
