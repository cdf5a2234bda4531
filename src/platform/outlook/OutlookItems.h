#pragma once

#include "VCard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The items of an Outlook stand-in folder (OutlookStore.h): every file of the
// folder is one item, except that a vCard file holding several cards is one
// contact per card. Callers tell the kinds apart by TypeName, as they would
// with Outlook's late-bound items, and cast to the kind's class.
class OutlookItem
{
public:
    virtual ~OutlookItem() = default;
    // "MailItem", "ContactItem", "AppointmentItem", ... as Outlook names them.
    virtual QString TypeName() const = 0;
};

// An addressee of a mail item: Type 1 for To, 2 for Cc.
struct OutlookRecipient
{
    qint32 Type = 1;
    QString Name;
    QString Address;
};

// An ".eml" file read with GMime.
class MailItem final : public OutlookItem
{
public:
    QString TypeName() const override { return QStringLiteral("MailItem"); }
    // The sender's display name, or the address when the From line has none.
    QString SenderName;
    QList<OutlookRecipient> Recipients;
};

// One card of a ".vcf" file, with the properties of an Outlook contact.
class ContactItem final : public OutlookItem
{
public:
    explicit ContactItem(VCard card = {})
        : m_card(std::move(card))
    {}
    QString TypeName() const override { return QStringLiteral("ContactItem"); }

    // The property by its Outlook name (any case): a text; Gender a number
    // (0 unspecified, 1 female, 2 male); Birthday and Anniversary a QDate or
    // a QDateTime (null when not given). Names that are not contact
    // properties give an invalid QVariant. Every property named in
    // PropertyNames() is readable; where vCard has no such property it is
    // read from "X-" and the Outlook name.
    QVariant Property(const QString &name) const;
    static QStringList PropertyNames();

    // The e-mail entries 1 to 3: the card's EMAIL properties in order. The
    // type is "SMTP" for an Internet address, else the card's mail-system
    // type ("X400", "EX", ...); the display name is the contact's full name.
    QString EmailAddress(int entry) const;
    QString EmailAddressType(int entry) const;
    QString EmailDisplayName(int entry) const;

private:
    VCard m_card;
};

// Any other file: an item known only by its kind (".ics" and ".vcs" are
// "AppointmentItem", everything else "DocumentItem").
class OtherItem final : public OutlookItem
{
public:
    explicit OtherItem(QString typeName)
        : m_typeName(std::move(typeName))
    {}
    QString TypeName() const override { return m_typeName; }

private:
    QString m_typeName;
};

using OutlookItemPtr = std::shared_ptr<const OutlookItem>;

namespace OutlookItemFiles {

// The type name of the items a file of this name holds.
QString TypeNameOf(const QString &fileName);

// The items of one file, in file order; nothing, with error set, when the
// file cannot be read. A vCard file without any card gives one empty
// contact, so no file of a folder is passed over unseen.
std::optional<QList<OutlookItemPtr>> Read(const QString &path, QString &error);

// The number of items Read gives for the file, counted without parsing it.
qsizetype Count(const QString &path);

} // namespace OutlookItemFiles
