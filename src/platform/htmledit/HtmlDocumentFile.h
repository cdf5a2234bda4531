#pragma once

#include "HtmlEditControl.h"

#include <QByteArray>
#include <QString>

// The HTML editing control's files: what may be loaded, how a document's
// bytes become text and text becomes bytes again in the document's charset.
namespace HtmlDocumentFile {

// The source of a new document: empty, UTF-8, and saying so.
QString newDocumentSource();

// Why a file cannot be loaded (checked before it is read), or Ok.
DhtmlResult checkReadable(const QString &path);
// Why these bytes are refused as a document (a frameset, server script), or Ok.
DhtmlResult checkContent(const QByteArray &bytes);

// The charset a document declares in its meta tags, or an empty text.
QString declaredCharset(const QString &source);

// The bytes read as the named charset (UTF-8 when the name is unknown).
QString decode(const QByteArray &bytes, const QString &charset);
// The text in the named charset (UTF-8 when the name is unknown); a character
// the charset lacks is written as a numeric character reference.
QByteArray encode(const QString &text, const QString &charset);

// Writes the whole file, replacing an old one only once the new one is
// complete; the failure code of a failed write.
DhtmlResult write(const QString &path, const QByteArray &bytes);

} // namespace HtmlDocumentFile
