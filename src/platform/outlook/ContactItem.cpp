/*
 * Maps one parsed vCard onto the properties of an Outlook contact. A static table pairs each
 * Outlook property name with a reader, a function that pulls the value out of the card when it is
 * called. Property finds the reader by name, ignoring case, and runs it on the stored card;
 * PropertyNames lists the table's names in table order. The helpers pick properties by their type
 * parameters (home, work, fax and the kinds that have a field of their own), flatten addresses and
 * names to one line, and turn dates into QDate or QDateTime. Nothing is cached, so every read
 * walks the card again.
 */
#include "OutlookItems.h"

#include <QDateTime>
#include <QHash>

#include <functional>

namespace {

using Property = VCard::Property;
using Reader = std::function<QVariant(const VCard &)>;

// Mail-system types of an EMAIL property that are not Internet addresses.
const QStringList kOtherMailSystems = {
    QStringLiteral("x400"),    QStringLiteral("x.400"),      QStringLiteral("ex"),
    QStringLiteral("aol"),     QStringLiteral("applelink"),  QStringLiteral("attmail"),
    QStringLiteral("cis"),     QStringLiteral("eworld"),     QStringLiteral("ibmmail"),
    QStringLiteral("mcimail"), QStringLiteral("powershare"), QStringLiteral("prodigy"),
    QStringLiteral("tlx"),
};

bool isHome(const Property *p)
{
    return p->hasType("home");
}
bool isWork(const Property *p)
{
    return p->hasType("work");
}
bool isFax(const Property *p)
{
    return p->hasType("fax");
}

// The telephone kinds that have a property of their own besides home, work
// and other numbers.
bool hasOwnKind(const Property *p)
{
    // A work fax counts as its own kind, so it fills BusinessFaxNumber and is kept out of
    // BusinessTelephoneNumber.
    return isFax(p) || p->hasType("cell") || p->hasType("car") || p->hasType("pager")
           || p->hasType("tlx");
}

QString text(const Property *property)
{
    // A missing property gives a null text, so a reader for an absent field returns an empty value
    // instead of failing.
    return property ? property->value : QString();
}

QString part(const Property *property, qsizetype index)
{
    // Both a missing property and an index past the last part give an empty text. For example,
    // with N "Doe;Jane" part 3 is empty.
    return property && index < property->parts.size() ? property->parts.at(index).trimmed()
                                                      : QString();
}

// The n-th (from 0) property of the name that matches.
const Property *nth(const VCard &card, const char *name, qsizetype n,
                    const std::function<bool(const Property *)> &matches)
{
    // Only matching properties use up n, because the test runs before the decrement. With n = 1
    // the first match turns n from 1 to 0 and is passed over, and the second match is returned.
    for (const Property *property : card.all(QLatin1String(name))) {
        if (matches(property) && n-- == 0)
            return property;
    }
    // Reached when fewer than n + 1 properties match.
    return nullptr;
}

const Property *firstOf(const VCard &card, const char *name,
                        const std::function<bool(const Property *)> &matches)
{
    return nth(card, name, 0, matches);
}

// An address on one line: its non-empty parts from the post-office box to
// the country, joined by ", ".
QString addressText(const Property *property)
{
    if (!property)
        return {};
    QStringList lines;
    // Line breaks inside a part become ", " so a street on two lines stays on one line, and empty
    // parts are dropped so no ", , " appears. For example, "1 Main St\nApt 2", "Springfield" and
    // "US" give "1 Main St, Apt 2, Springfield, US".
    for (const QString &value : property->parts) {
        const QString line =
            QString(value).replace(QLatin1Char('\n'), QLatin1String(", ")).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1String(", "));
}

// A vCard date ("1980-05-17", "19800517", "1980-05-17T10:30:00Z"); the text
// itself when it is none of these (a date without a year, free text).
QVariant dateValue(const Property *property)
{
    // A missing or blank value gives a null QDate, which is what the header means by "null when
    // not given".
    if (!property || property->value.trimmed().isEmpty())
        return QDate();
    const QString value = property->value.trimmed();
    // The date-only forms are tried first: "1980-05-17" and "19800517" both give QDate(1980, 5,
    // 17).
    for (const char *format : {"yyyy-MM-dd", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(value, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    // This tries ISO date-time first and then the basic form, such as "19800517T103000".
    QDateTime when = QDateTime::fromString(value, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime::fromString(value, QStringLiteral("yyyyMMdd'T'HHmmss"));
    if (when.isValid())
        return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
    // In this case the QVariant holds a string and not a date, so callers have to check its type.
    return value;
}

int genderValue(const VCard &card)
{
    // GENDER is preferred and X-GENDER is the fallback; only the first part is read, in lower
    // case.
    const Property *gender = card.first(QStringLiteral("GENDER"));
    if (!gender)
        gender = card.first(QStringLiteral("X-GENDER"));
    const QString sex = part(gender, 0).toLower();
    // The numbers "2" and "1" are accepted with the same meaning as the result. Anything else,
    // such as "o" or "u", gives 0.
    if (sex == QLatin1String("m") || sex == QLatin1String("male") || sex == QLatin1String("2"))
        return 2;
    if (sex == QLatin1String("f") || sex == QLatin1String("female") || sex == QLatin1String("1"))
        return 1;
    return 0;
}

QString fullName(const VCard &card)
{
    // FN wins when it is not blank. Otherwise the N parts are put in the order prefix, given,
    // additional, family, suffix. For example, N "Doe;Jane;;Dr.;" gives "Dr. Jane Doe".
    const QString name = text(card.first(QStringLiteral("FN"))).trimmed();
    if (!name.isEmpty())
        return name;
    const Property *n = card.first(QStringLiteral("N"));
    const QStringList words = {part(n, 3), part(n, 1), part(n, 2), part(n, 0), part(n, 4)};
    QStringList present;
    for (const QString &word : words) {
        if (!word.isEmpty())
            present << word;
    }
    return present.join(QLatin1Char(' '));
}

Reader tel(qsizetype n, std::function<bool(const Property *)> matches)
{
    // The count and the test are captured once, when the table is built. Fewer than n + 1 matching
    // TEL properties give an empty text.
    return [n, matches = std::move(matches)](const VCard &card) -> QVariant {
        return text(nth(card, "TEL", n, matches));
    };
}

Reader address(std::function<bool(const Property *)> matches)
{
    return [matches = std::move(matches)](const VCard &card) -> QVariant {
        return addressText(firstOf(card, "ADR", matches));
    };
}

// The properties vCard has no word for, kept as "X-" and the Outlook name.
Reader extension(const QString &outlookName)
{
    // The property name is built once per table entry, for example "X-AssistantName".
    return [property = QString(QStringLiteral("X-") + outlookName)](const VCard &card) -> QVariant {
        return text(card.first(property));
    };
}

// The e-mail entry n (from 1): the card's n-th EMAIL property.
const Property *emailEntry(const VCard &card, int n)
{
    // An entry of 0 or less, or one past the card's last EMAIL, gives nullptr. Nothing here caps
    // the entry at 3.
    return n >= 1 ? card.all(QStringLiteral("EMAIL")).value(n - 1) : nullptr;
}

Reader email(int n)
{
    return [n](const VCard &card) -> QVariant {
        return text(emailEntry(card, n)).trimmed();
    };
}

const Property *relatedSpouse(const VCard &card)
{
    return firstOf(card, "RELATED", [](const Property *p) { return p->hasType("spouse"); });
}

// Outlook's contact properties by name, in the order of its field lists.
const QList<std::pair<QString, Reader>> &propertyTable()
{
    // The table is built on the first call and shared afterwards. Lookups scan it in order, and
    // its order is the order PropertyNames returns.
    static const QList<std::pair<QString, Reader>> table = {
        {QStringLiteral("Email1Address"), email(1)},
        {QStringLiteral("Email2Address"), email(2)},
        {QStringLiteral("Email3Address"), email(3)},
        {QStringLiteral("FirstName"),
         [](const VCard &card) -> QVariant {
             return part(card.first(QStringLiteral("N")), 1);
         }},
        {QStringLiteral("LastName"),
         [](const VCard &card) -> QVariant {
             return part(card.first(QStringLiteral("N")), 0);
         }},
        {QStringLiteral("FullName"),
         [](const VCard &card) -> QVariant {
             return fullName(card);
         }},
        {QStringLiteral("Gender"),
         [](const VCard &card) -> QVariant {
             return genderValue(card);
         }},
        {QStringLiteral("JobTitle"),
         [](const VCard &card) -> QVariant {
             return text(card.first(QStringLiteral("TITLE")));
         }},
        {QStringLiteral("MailingAddress"),
         [](const VCard &card) -> QVariant {
             // A preferred or postal address is chosen first, and the card's first ADR of any type
             // is the fallback.
             const Property *chosen = firstOf(card, "ADR", [](const Property *p) {
                 return p->hasType("pref") || p->hasType("postal");
             });
             return addressText(chosen ? chosen : card.first(QStringLiteral("ADR")));
         }},
        {QStringLiteral("MobileTelephoneNumber"),
         tel(0, [](const Property *p) { return p->hasType("cell"); })},
        {QStringLiteral("NickName"),
         [](const VCard &card) -> QVariant {
             return text(card.first(QStringLiteral("NICKNAME")));
         }},
        {QStringLiteral("Spouse"),
         [](const VCard &card) -> QVariant {
             const Property *spouse = relatedSpouse(card);
             // A RELATED property typed spouse wins over X-Spouse, and its value is returned as
             // stored, without trimming.
             return spouse ? spouse->value : text(card.first(QStringLiteral("X-Spouse")));
         }},
        {QStringLiteral("Title"),
         [](const VCard &card) -> QVariant {
             return part(card.first(QStringLiteral("N")), 3);
         }},
        {QStringLiteral("Birthday"),
         [](const VCard &card) {
             return dateValue(card.first(QStringLiteral("BDAY")));
         }},
        {QStringLiteral("TelexNumber"),
         tel(0, [](const Property *p) { return p->hasType("tlx"); })},
        {QStringLiteral("WebPage"),
         [](const VCard &card) -> QVariant {
             return text(card.first(QStringLiteral("URL")));
         }},
        {QStringLiteral("AssistantName"), extension(QStringLiteral("AssistantName"))},
        {QStringLiteral("AssistantTelephoneNumber"),
         extension(QStringLiteral("AssistantTelephoneNumber"))},
        {QStringLiteral("BusinessTelephoneNumber"),
         tel(0, [](const Property *p) { return isWork(p) && !hasOwnKind(p); })},
        {QStringLiteral("Business2TelephoneNumber"),
         tel(1, [](const Property *p) { return isWork(p) && !hasOwnKind(p); })},
        {QStringLiteral("BusinessAddress"), address(isWork)},
        {QStringLiteral("BusinessFaxNumber"),
         tel(0, [](const Property *p) { return isFax(p) && isWork(p); })},
        {QStringLiteral("BusinessHomePage"),
         [](const VCard &card) -> QVariant {
             return text(firstOf(card, "URL", isWork));
         }},
        {QStringLiteral("HomeAddress"), address(isHome)},
        {QStringLiteral("HomeFaxNumber"),
         tel(0, [](const Property *p) { return isFax(p) && isHome(p); })},
        {QStringLiteral("HomeTelephoneNumber"),
         tel(0, [](const Property *p) { return isHome(p) && !hasOwnKind(p); })},
        {QStringLiteral("Home2TelephoneNumber"),
         tel(1, [](const Property *p) { return isHome(p) && !hasOwnKind(p); })},
        {QStringLiteral("CompanyMainTelephoneNumber"),
         extension(QStringLiteral("CompanyMainTelephoneNumber"))},
        {QStringLiteral("CompanyName"),
         [](const VCard &card) -> QVariant {
             return part(card.first(QStringLiteral("ORG")), 0);
         }},
        {QStringLiteral("Department"),
         [](const VCard &card) -> QVariant {
             return part(card.first(QStringLiteral("ORG")), 1);
         }},
        {QStringLiteral("Account"), extension(QStringLiteral("Account"))},
        {QStringLiteral("Anniversary"),
         [](const VCard &card) {
             const Property *day = card.first(QStringLiteral("ANNIVERSARY"));
             // ANNIVERSARY is preferred and X-Anniversary is the fallback; both go through the
             // same date parsing as Birthday.
             return dateValue(day ? day : card.first(QStringLiteral("X-Anniversary")));
         }},
        {QStringLiteral("BillingInformation"), extension(QStringLiteral("BillingInformation"))},
        {QStringLiteral("CallbackTelephoneNumber"),
         extension(QStringLiteral("CallbackTelephoneNumber"))},
        {QStringLiteral("CarTelephoneNumber"),
         tel(0, [](const Property *p) { return p->hasType("car"); })},
        {QStringLiteral("Categories"),
         [](const VCard &card) -> QVariant {
             QStringList categories;
             // Every CATEGORIES property adds its comma-separated entries in card order, so "a, b"
             // and "c" give "a, b, c".
             for (const Property *p : card.all(QStringLiteral("CATEGORIES"))) {
                 for (const QString &category :
                      p->value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                     categories << category.trimmed();
             }
             return categories.join(QLatin1String(", "));
         }},
        {QStringLiteral("OtherAddress"),
         address([](const Property *p) { return !isHome(p) && !isWork(p); })},
        {QStringLiteral("OtherTelephoneNumber"),
         tel(0, [](const Property *p) { return !isHome(p) && !isWork(p) && !hasOwnKind(p); })},
        {QStringLiteral("OtherFaxNumber"),
         tel(0, [](const Property *p) { return isFax(p) && !isHome(p) && !isWork(p); })},
    };
    return table;
}

} // namespace

QVariant ContactItem::Property(const QString &name) const
{
    for (const auto &[propertyName, reader] : propertyTable()) {
        // The first name in the table that matches, ignoring case, wins, so "email1address" reads
        // Email1Address.
        if (propertyName.compare(name, Qt::CaseInsensitive) == 0)
            return reader(m_card);
    }
    // An unknown name gives an invalid QVariant, not an empty text.
    return {};
}

QStringList ContactItem::PropertyNames()
{
    QStringList names;
    for (const auto &entry : propertyTable())
        names << entry.first;
    return names;
}

QString ContactItem::EmailAddress(int entry) const
{
    // This reads the same value as the EmailNAddress properties, but with no limit on the entry
    // number.
    return text(emailEntry(m_card, entry)).trimmed();
}

QString ContactItem::EmailAddressType(int entry) const
{
    const VCard::Property *email = emailEntry(m_card, entry);
    if (!email)
        return {};
    // The first mail system in the list that the property carries wins, upper-cased, so "x400"
    // gives "X400". A missing entry gives an empty text and not "SMTP".
    for (const QString &system : kOtherMailSystems) {
        if (email->types.contains(system))
            return system.toUpper();
    }
    return QStringLiteral("SMTP");
}

QString ContactItem::EmailDisplayName(int entry) const
{
    // An entry with no address gives no display name, even when the card has a name. Otherwise the
    // full name is used, or the address when there is no name.
    const QString address = EmailAddress(entry);
    if (address.isEmpty())
        return {};
    const QString name = fullName(m_card);
    return name.isEmpty() ? address : name;
}
