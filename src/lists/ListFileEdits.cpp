/*
 * Matches list lines against addresses and takes the matching lines out of a list file into its
 * "_removed" side file. RemoveLines reads the list twice through MailingListReader: a first pass
 * collects the matching lines as stored bytes, and a second pass hands every other non-empty line
 * to MailingListWriter. The side file is appended before writer.commit() puts the new list in
 * place.
 */
#include "ListFileEdits.h"

#include "MailingListFile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ListFileEdits {

bool FindEmailAddress(const QString &sRowData, const QString &Email)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]"));
    for (QString field : sRowData.split(QLatin1Char(','))) {
        field.remove(lineBreaks);
        if (field.trimmed().compare(Email, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString RemovedLinesPath(const QString &listPath)
{
    const qsizetype nameStart =
        std::max(listPath.lastIndexOf(QLatin1Char('\\')), listPath.lastIndexOf(QLatin1Char('/')))
        + 1;
    const qsizetype dot = listPath.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: "C:/a.b/list" gives
    // "C:/a.b/list_removed", while "list.txt" gives "list_removed.txt".
    if (dot < nameStart)
        return listPath + QStringLiteral("_removed");
    return listPath.left(dot) + QStringLiteral("_removed") + listPath.mid(dot);
}

namespace {

// The addresses once each, in any letter case, without empty ones.
QStringList distinctAddresses(const QStringList &addresses)
{
    QStringList result;
    for (const QString &address : addresses) {
        if (!address.isEmpty() && !result.contains(address, Qt::CaseInsensitive))
            result << address;
    }
    return result;
}

bool matches(const QString &line, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        // contains() is a quick test over the whole line before the fields are split and compared.
        if (line.contains(address, Qt::CaseInsensitive) && FindEmailAddress(line, address))
            return true;
    }
    return false;
}

} // namespace

bool RemoveLines(const QString &listPath, const QStringList &addresses, QString &error)
{
    const QStringList wanted = distinctAddresses(addresses);
    // With no address to look for or no list file there is nothing to do, and that counts as
    // success.
    if (wanted.isEmpty() || !QFileInfo::exists(listPath))
        return true;

    // A first pass finds the lines, so a list without them is left alone.
    MailingListReader reader;
    if (!reader.open(listPath)) {
        error = reader.errorString();
        return false;
    }
    QList<QByteArray> removed;
    QByteArray bytes;
    while (reader.readLine(bytes)) {
        if (!bytes.isEmpty() && matches(MailingListFile::DecodeLine(bytes), wanted))
            removed << bytes;
    }
    if (!reader.errorString().isEmpty()) {
        error = reader.errorString();
        return false;
    }
    if (removed.isEmpty())
        return true;

    MailingListWriter writer;
    // The reader is opened again so the second pass starts from the first line.
    if (!reader.open(listPath) || !writer.open(listPath)) {
        error = reader.errorString().isEmpty() ? writer.errorString() : reader.errorString();
        return false;
    }
    while (reader.readLine(bytes)) {
        if (bytes.isEmpty() || matches(MailingListFile::DecodeLine(bytes), wanted))
            continue;
        if (!writer.writeStoredLine(bytes))
            break;
    }
    if (!reader.errorString().isEmpty() || !writer.errorString().isEmpty()) {
        error = reader.errorString().isEmpty() ? writer.errorString() : reader.errorString();
        return false;
    }
    // The reader lets go of the list before the new file is renamed over it.
    reader.close();
    // The side file first: should the list then fail to be replaced, its
    // lines stand in both files rather than in neither.
    if (!MailingListFile::AppendStoredLines(RemovedLinesPath(listPath), removed, &error))
        return false;
    return writer.commit(&error);
}

} // namespace ListFileEdits
