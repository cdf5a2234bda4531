/*
 * Builds the img tag that the Insert Picture dialog pastes, and supplies the alignment names its
 * combo box lists. Source and alt text are escaped before they go into quoted attributes.
 */
#include "PictureTag.h"

namespace {

QString attributeValue(const QString &text)
{
    // The ampersand is replaced first, so the entities added after it are not escaped again: a"b
    // becomes a&quot;b, not a&amp;quot;b.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return escaped;
}

} // namespace

namespace PictureTag {

QStringList alignments()
{
    return {QStringLiteral("Not Set"),  QStringLiteral("Left"),      QStringLiteral("Right"),
            QStringLiteral("Texttop"),  QStringLiteral("Absmiddle"), QStringLiteral("Baseline"),
            QStringLiteral("Asbottom"), QStringLiteral("Bottom"),    QStringLiteral("Middle"),
            QStringLiteral("Top")};
}

QString build(const QString &source, const QString &altText, const QString &alignment)
{
    QString tag = QLatin1String("<img src=\"") + attributeValue(source) + QLatin1Char('"');
    if (!altText.isEmpty())
        tag += QLatin1String(" alt=\"") + attributeValue(altText) + QLatin1Char('"');
    // The alignment is neither quoted nor escaped, unlike the other two values: Left gives <img
    // src="x" Align=Left>. Not Set matches in any case, so not set also leaves the attribute out.
    if (alignment.compare(QLatin1String("Not Set"), Qt::CaseInsensitive) != 0)
        tag += QLatin1String(" Align=") + alignment;
    return tag + QLatin1Char('>');
}

} // namespace PictureTag
