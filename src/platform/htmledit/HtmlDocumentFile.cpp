/*
 * Decides whether a file may be opened and whether its bytes are a document to edit, finds the
 * charset a document declares, converts between bytes and text in a named charset, and writes
 * files. Each function stands alone and shares no state. Conversion falls back to UTF-8 when the
 * charset name is unknown. Encoding writes any character the charset lacks as a numeric reference.
 * Writes go through QSaveFile, and errno is turned into the control's result codes.
 */
#include "HtmlDocumentFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

namespace HtmlDocumentFile {

QString newDocumentSource()
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" "
                          "content=\"text/html; charset=utf-8\"></head><body></body></html>\n");
}

DhtmlResult checkReadable(const QString &path)
{
    if (path.isEmpty())
        return DhtmlError::InvalidArgument;
    const QFileInfo file(path);
    // The folder is checked first, so a path whose folder is missing gives PathNotFound rather
    // than FileNotFound.
    if (!file.absoluteDir().exists())
        return DhtmlError::PathNotFound;
    if (!file.exists())
        return DhtmlError::FileNotFound;
    // A directory exists and may be readable, so it is refused here before the readability check.
    if (file.isDir())
        return DhtmlError::AccessDenied;
    if (!file.isReadable())
        return DhtmlError::AccessDenied;
    return DhtmlError::Ok;
}

DhtmlResult checkContent(const QByteArray &bytes)
{
    // Server pages are sources for a server to run, not documents to edit.
    if (bytes.contains("<%"))
        return DhtmlError::ServerScript;
    static const QRegularExpression frameset(QStringLiteral("<frameset[\\s>/]"),
                                             QRegularExpression::CaseInsensitiveOption);
    // fromLatin1 maps each byte to one character, so the ASCII tag can be found in bytes of any
    // charset without decoding them.
    if (frameset.match(QString::fromLatin1(bytes)).hasMatch())
        return DhtmlError::Frameset;
    return DhtmlError::Ok;
}

QString declaredCharset(const QString &source)
{
    // <meta charset="x"> or <meta http-equiv="Content-Type" content="...; charset=x">
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?\\bcharset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the first charset in the source counts, e.g. content="text/html; charset=utf-8" gives
    // "utf-8". The capture stops at a quote, space, semicolon or '>'.
    const QRegularExpressionMatch match = meta.match(source);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString decode(const QByteArray &bytes, const QString &charset)
{
    // An unknown name gives an invalid decoder, which is replaced by UTF-8.
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

QByteArray encode(const QString &text, const QString &charset)
{
    QStringEncoder encoder(charset.toLatin1().constData());
    if (!encoder.isValid())
        return text.toUtf8();
    QByteArray whole = encoder.encode(text);
    // When every character encodes, the whole result is returned unchanged.
    if (!encoder.hasError())
        return whole;

    // Some character is missing from the charset: go one character at a time
    // and write the missing ones as references.
    QByteArray out;
    out.reserve(whole.size() + 64);
    // Uses a fresh encoder, since the one that failed keeps reporting its error.
    encoder = QStringEncoder(charset.toLatin1().constData());
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken together, so a character beyond the BMP is encoded or
        // referenced as one code point. A lone high surrogate at the end is taken alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        const QByteArray bytes = encoder.encode(character);
        if (encoder.hasError()) {
            // For example, U+4E2D in a charset without it becomes "&#20013;".
            const char32_t codePoint = character.toUcs4().value(0);
            out += "&#" + QByteArray::number(uint(codePoint)) + ';';
            // Resets after each failure so the next character's hasError reflects only that
            // character.
            encoder = QStringEncoder(charset.toLatin1().constData());
        } else {
            out += bytes;
        }
        i += length;
    }
    return out;
}

DhtmlResult write(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return DhtmlError::InvalidArgument;
    if (!QFileInfo(path).absoluteDir().exists())
        return DhtmlError::PathNotFound;
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    // Unbuffered, so a failed write leaves its own errno to read.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return errno == EACCES || errno == EPERM || errno == EROFS ? DhtmlError::AccessDenied
                                                                   : DhtmlError::Failed;
    if (file.write(bytes) != bytes.size()) {
        // errno is saved before cancelWriting, whose own calls may overwrite it.
        const int error = errno;
        file.cancelWriting();
        return error == ENOSPC || error == EFBIG || error == EDQUOT ? DhtmlError::DiskFull
                                                                    : DhtmlError::Failed;
    }
    if (!file.commit())
        return errno == ENOSPC || errno == EDQUOT ? DhtmlError::DiskFull : DhtmlError::Failed;
    return DhtmlError::Ok;
}

} // namespace HtmlDocumentFile
