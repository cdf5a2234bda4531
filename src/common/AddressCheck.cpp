#include "AddressCheck.h"

namespace modUtility {
namespace {

constexpr qsizetype kMaxAddressLength = 32767;
constexpr qsizetype kMinAddressLength = 8;
constexpr qsizetype kMinSuffixLength = 2;
// The longest label DNS allows; today's top-level domains use all of it.
constexpr qsizetype kMaxSuffixLength = 63;

// Only leading and trailing spaces go: tabs and other white space stay and
// are then refused as characters.
QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Plain ASCII only: other letters need SMTPUTF8, which our SMTP client does
// not speak, and a locale's collation would make the answer differ by machine.
bool isAllowedCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
           || u == u'@' || u == u'.' || u == u'-' || u == u'_';
}

QString refusalReason(const QString &address)
{
    if (address.size() > kMaxAddressLength)
        return QStringLiteral("Too long");
    if (address.size() < kMinAddressLength)
        return QStringLiteral("Too short");

    const qsizetype at = address.indexOf(u'@');
    if (at < 0)
        return QStringLiteral("Missing the @");
    if (address.indexOf(u'@', at + 1) >= 0)
        return QStringLiteral("Too many @");

    const qsizetype firstDot = address.indexOf(u'.');
    if (firstDot < 0)
        return QStringLiteral("Missing the period");

    const qsizetype last = address.size() - 1;
    if (at == 0 || at == last || firstDot == 0 || firstDot == last)
        return QStringLiteral("Invalid format");

    for (const QChar c : address) {
        if (!isAllowedCharacter(c))
            return QStringLiteral("Invalid character");
    }

    // The suffix is the top-level label of the domain, so a "." in the
    // user part neither stands in for nor limits it.
    const QStringView domain = QStringView(address).mid(at + 1);
    const qsizetype domainDot = domain.lastIndexOf(u'.');
    if (domainDot < 0)
        return QStringLiteral("Missing the period");
    const qsizetype suffixLength = domain.size() - domainDot - 1;
    if (suffixLength < kMinSuffixLength)
        return QStringLiteral("Suffix too short");
    if (suffixLength > kMaxSuffixLength)
        return QStringLiteral("Suffix too long");
    return QString();
}

} // namespace

QString CleanEmailAddress(const QString &address)
{
    QString cleaned = trimSpaces(address);
    cleaned.remove(QStringLiteral("()"));
    return trimSpaces(cleaned);
}

bool IsValidEmailAddress(const QString &address, QString &reason)
{
    reason = refusalReason(CleanEmailAddress(address));
    return reason.isEmpty();
}

bool IsValidEmailAddress(const QString &address)
{
    return refusalReason(CleanEmailAddress(address)).isEmpty();
}

QString GetUserFromEmail(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.left(at);
}

} // namespace modUtility
