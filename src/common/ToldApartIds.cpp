/*
 * Builds and reads ids of the form unique id, blank, tag, where the tag starts "h:" for a header
 * digest or "s:" for a size.
 */
#include "ToldApartIds.h"

namespace {
constexpr QChar kBlank = u' ';
const QString kHeaderStart = QStringLiteral("h:");
const QString kSizeStart = QStringLiteral("s:");
} // namespace

namespace ToldApartIds {

QString headerTag(const QString &digest)
{
    return kHeaderStart + digest;
}

QString sizeTag(qint64 size)
{
    return kSizeStart + QString::number(size);
}

QString id(const QString &unique, const QString &tag)
{
    return unique + kBlank + tag;
}

bool isToldApart(const QString &id)
{
    return id.contains(kBlank);
}

QString headerMark()
{
    return kBlank + kHeaderStart;
}

QString uniqueOfHeaderTold(const QString &id)
{
    const qsizetype mark = id.indexOf(headerMark());
    // A mark at position 0 would leave an empty unique id, so that also gives empty; "abc h:..."
    // gives "abc".
    return mark > 0 ? id.left(mark) : QString();
}

} // namespace ToldApartIds
