/*
 * Builds a campaign recipient's personalise field list according to its kind: a list file's first
 * line, an outside table's columns or an Outlook folder's fields. ForRecipient dispatches on the
 * address type. List files go through firstLine, which reads only up to the first CR, and then
 * OfFirstLine, which turns that line into names. The returned Fields says whether to replace the
 * list, whether the refresh finished, and what failed.
 */
#include "PersonaliseFields.h"

#include "CampaignRecipient.h"
#include "LocationMasking.h"
#include "MailingListFile.h"
#include "OutsideDatabase.h"
#include "RecipientSources.h"
#include "clsCodePage.h"
#include "clsOutLookIO.h"

#include <QFile>
#include <QSqlField>
#include <QSqlRecord>

namespace PersonaliseFields {

namespace {

// Bytes read per step while looking for the end of the first line, so a long file is not read
// whole when its first line is short.
constexpr qint64 ReadBlock = 64 * 1024;

// The first line of a list file, or nothing with
// the reason in error.
std::optional<QString> firstLine(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes;
    while (!file.atEnd()) {
        const QByteArray block = file.read(ReadBlock);
        if (block.isEmpty() && file.error() != QFileDevice::NoError) {
            error = file.errorString();
            return std::nullopt;
        }
        // A list line ends at CR (alone or before LF); a lone LF is part of it.
        const qsizetype end = block.indexOf('\r');
        // For example, the bytes "a\nb\rc" give the line "a\nb". A file that starts with CR gives
        // an empty line, not an error.
        if (end >= 0) {
            bytes += block.left(end);
            return Charsets::decodeOutsideText(bytes);
        }
        bytes += block;
    }
    // Only a file with no bytes at all is an error. A file without any CR is taken whole as its
    // first line.
    if (bytes.isEmpty()) {
        error = QStringLiteral("Input past end of file");
        return std::nullopt;
    }
    return Charsets::decodeOutsideText(bytes);
}

Fields ofListFile(const QString &recipient)
{
    Fields fields;
    // Set before any check, so a missing or unreadable file still empties the field list instead
    // of leaving the old one.
    fields.items = QStringList();
    const QString path = CampaignRecipient::WithoutNote(recipient);
    if (!QFile::exists(path)) {
        fields.complete = false;
        return fields;
    }
    const auto line = firstLine(path, fields.listFileError);
    if (!line) {
        fields.complete = false;
        return fields;
    }
    fields.items = OfFirstLine(*line);
    return fields;
}

QStringList ofOutlook(const QString &recipient)
{
    // A mail folder names the address fields it reads ("Field:From+TO").
    if (recipient.contains(QLatin1String("Field"), Qt::CaseInsensitive))
        return {QStringLiteral("[Name]"), QStringLiteral("[Email]")};
    QStringList items;
    for (const QString &name : clsOutLookIO::ContactFieldTable())
        items.append(QLatin1Char('[') + name + QLatin1Char(']'));
    return items;
}

} // namespace

QStringList OfFirstLine(const QString &line)
{
    const QStringList parts = MailingListFile::SplitFields(line);
    QStringList items;
    // A header line gives its own names, each trimmed. Any other line gives generated names, one
    // for each of its fields.
    if (MailingListFile::IsHeaderLine(line)) {
        for (const QString &part : parts)
            items.append(part.trimmed());
        return items;
    }
    return MailingListFile::FieldColumnNames(parts.size());
}

QStringList OfDatabase(const QString &location, QString &error)
{
    QString server, kind, database, user, password, table;
    // A location that does not yield all its parts returns an empty list and leaves error
    // untouched; the empty list still clears the field list.
    if (!modUtility::RetrievedDataBaseInfo(location, server, kind, database, user, password, table))
        return {};
    OutsideDatabase outside;
    if (!outside.openLocation(location)) {
        error = outside.errorText();
        return {};
    }
    const QSqlRecord columns = outside.database().record(table);
    QStringList items;
    for (int i = 0; i < columns.count(); ++i)
        items.append(QLatin1Char('[') + columns.fieldName(i) + QLatin1Char(']'));
    if (items.isEmpty())
        error = QStringLiteral("The table '") + table + QStringLiteral("' has no columns.");
    return items;
}

Fields ForRecipient(const QString &recipient, qint32 addressType)
{
    switch (addressType) {
    case modUtility::ListFile:
        return ofListFile(recipient);
    case modUtility::DatabaseTable: {
        Fields fields;
        fields.items = OfDatabase(recipient, fields.databaseError);
        return fields;
    }
    case modUtility::OutlookFolder: {
        Fields fields;
        fields.items = ofOutlook(recipient);
        return fields;
    }
    default:
        // An unknown kind leaves items empty, so the caller keeps its list, and complete stays
        // true.
        return {};
    }
}

} // namespace PersonaliseFields
