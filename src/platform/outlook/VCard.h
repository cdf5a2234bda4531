#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// A vCard (versions 2.1, 3.0 and 4.0) as the contact items of the Outlook
// stand-in read it. Lines are unfolded (a line that starts with a blank or a
// tab continues the one before; a quoted-printable value ending with "="
// goes on in the next line), 2.1's QUOTED-PRINTABLE encoding and CHARSET
// parameter are decoded (text without a charset is read as UTF-8, else as
// windows-1252), and the backslash escapes "\n", "\,", "\;" and "\\" are
// undone. Binary values (PHOTO and the like in Base64) are left out.
class VCard
{
public:
    struct Property
    {
        QString name;        // upper case, without its group ("item1.")
        QSet<QString> types; // lower case: TYPE values and 2.1's bare parameters
        QString value;       // the whole value, unescaped
        QStringList parts;   // the value split at unescaped ";", each unescaped
        bool hasType(const char *type) const { return types.contains(QLatin1String(type)); }
    };

    // Every card of a file's bytes, in file order; text outside
    // BEGIN:VCARD ... END:VCARD is passed over. A card without END ends
    // with the bytes.
    static QList<VCard> parse(const QByteArray &bytes);
    // The number of cards parse would give, counted without reading them.
    static qsizetype countCards(const QByteArray &bytes);

    const QList<Property> &properties() const { return m_properties; }
    // The properties of one name (any case), in card order.
    QList<const Property *> all(const QString &name) const;
    // The first property of the name, or nullptr.
    const Property *first(const QString &name) const;

private:
    QList<Property> m_properties;
};
