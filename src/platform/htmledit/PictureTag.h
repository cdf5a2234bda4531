#pragma once

#include <QString>
#include <QStringList>

// The picture tag of the Insert Picture dialog.
namespace PictureTag {

// The alignments offered, in order; "Baseline" is chosen at first.
QStringList alignments();
constexpr int DefaultAlignment = 5;

// <img src="source"[ alt="alt"][ Align=align]>: no alt for an empty text, no
// Align for "Not Set". The values are used as typed but escaped, so a quote in
// them cannot end the attribute.
QString build(const QString &source, const QString &altText, const QString &alignment);

} // namespace PictureTag
