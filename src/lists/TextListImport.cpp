/*
 * Reads a delimited text file in two passes. ReadSample scans the first non-empty lines to name
 * the columns and show sample rows. Copy streams every record line into a new list file, keeping
 * only the chosen 1-based positions. Both passes split with SplitFields and strip controls with
 * dropControls, so the sample shows what the copy writes. ReadSample tests the first field for
 * brackets, while Copy tests the whole line.
 */
#include "TextListImport.h"

#include "ListImportLines.h"
#include "MailingListFile.h"

#include <QFileInfo>
#include <QSet>

namespace TextListImport {

QString Delimiter(const QString &boxText)
{
    // The comparison is exact and case-sensitive, so "space" or "TAB" is used as a literal
    // delimiter.
    if (boxText == QLatin1String("Space"))
        return QStringLiteral(" ");
    if (boxText == QLatin1String("Tab"))
        return QStringLiteral("\t");
    return boxText;
}

QStringList SplitFields(const QString &line, const QString &delimiter)
{
    // QString::split on an empty separator would cut between every character, so the whole line is
    // the only field instead.
    if (delimiter.isEmpty())
        return {line};
    // Empty parts keep positions fixed: "a,,b" with "," gives "a", "" and "b". There is always at
    // least one field, which ReadSample's constFirst depends on.
    return line.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString ColumnName(const QString &field, qsizetype position)
{
    // Both brackets are needed, and then every bracket is removed: "[a]b]" gives "ab" and "[]"
    // gives an empty name. An unbracketed field at position 3 gives "Field3".
    if (field.startsWith(QLatin1Char('[')) && field.endsWith(QLatin1Char(']'))) {
        QString name = field;
        name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return name;
    }
    return QStringLiteral("Field") + QString::number(position);
}

namespace {

bool isHeaderLine(QStringView line)
{
    // The whole line is tested, so "[x],y" and "a,[b]" both count as header lines.
    return line.startsWith(u'[') || line.endsWith(u']');
}

// Drops the control characters but tab, CR and LF (which CleanValue turns
// into blanks); true when there were any.
bool dropControls(QString &value)
{
    const qsizetype before = value.size();
    // Other_Control is the Unicode Cc category (C0, DEL and C1); tab, CR and LF stay for
    // CleanValue.
    value.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n';
    });
    return value.size() != before;
}

// Adds a column; false, with error set, when the name is taken already.
bool addColumn(TextListImport::Sample &sample, QSet<QString> &taken, const QString &name,
               QString &error)
{
    // Names clash when case-folded, so "Email" and "EMAIL" clash; the column keeps the spelling
    // given.
    const QString key = name.toCaseFolded();
    if (taken.contains(key)) {
        error = QStringLiteral("Two columns of the import file have the name '%1'.").arg(name);
        return false;
    }
    taken.insert(key);
    sample.columns << name;
    return true;
}

} // namespace

SampleResult ReadSample(const QString &path, const QString &delimiter, Sample &sample,
                        QString &error)
{
    // The reset means a failed or empty read leaves no columns from an earlier file.
    sample = Sample();
    MailingListReader reader;
    if (!reader.open(path)) {
        error = reader.errorString();
        return SampleResult::Failed;
    }
    if (reader.size() == 0)
        return SampleResult::EmptyFile;

    QSet<QString> taken;
    int read = 0;
    QString line;
    // read counts every non-empty line, including hidden ones, so fewer than 5 rows may be shown;
    // empty lines are passed over uncounted.
    while (read < 5 && reader.readLine(line)) {
        if (line.isEmpty())
            continue;
        if (line.contains(QChar(u'\0'))) {
            error = QStringLiteral("The import file is not a text file: it holds NUL characters.");
            return SampleResult::Failed;
        }
        ++read;
        QStringList fields = SplitFields(line, delimiter);
        for (QString &field : fields)
            dropControls(field);
        // Only the first counted line names columns. "[Name],[Email]" gives Name and Email; an
        // unbracketed first line gives Field1, Field2… and, unless its first field is empty, is
        // shown as a row too.
        if (read == 1) {
            sample.fieldCount = fields.size();
            for (qsizetype j = 0; j < fields.size(); ++j) {
                if (!addColumn(sample, taken, ColumnName(fields[j], j + 1), error))
                    return SampleResult::Failed;
            }
        }
        const QString &first = fields.constFirst();
        if (first.isEmpty() || first.startsWith(QLatin1Char('['))
            || first.endsWith(QLatin1Char(']')))
            continue;
        // With 3 columns, a 5-field line adds Field4 and Field5 and raises fieldCount to 5. A
        // header column already named "Field4" then fails as a duplicate.
        for (qsizetype j = sample.fieldCount + 1; j <= fields.size(); ++j) {
            if (!addColumn(sample, taken, QStringLiteral("Field") + QString::number(j), error))
                return SampleResult::Failed;
        }
        sample.fieldCount = qMax(sample.fieldCount, fields.size());
        sample.rows << fields;
    }
    if (!reader.errorString().isEmpty()) {
        error = reader.errorString();
        return SampleResult::Failed;
    }
    return SampleResult::Read;
}

bool Copy(const QString &path, const QString &delimiter, const QStringList &names,
          const QList<qsizetype> &positions, const QString &target, qsizetype &cleanedLines,
          QString &error)
{
    // The count is reset before anything can fail, so no earlier call's count remains.
    cleanedLines = 0;
    MailingListReader reader;
    if (!reader.open(path)) {
        error = reader.errorString();
        return false;
    }
    MailingListWriter writer;
    if (!writer.open(target) || !writer.writeLine(ListImportLines::HeaderLine(names))) {
        error = writer.errorString();
        return false;
    }
    QString line;
    QString record;
    QStringList fields;
    while (reader.readLine(line)) {
        if (line.isEmpty() || isHeaderLine(line))
            continue;
        fields = SplitFields(line, delimiter);
        record.clear();
        bool cleaned = false;
        // Values are comma-joined, one per position. Positions 1 and 4 on a two-field line give
        // the first value, a comma and nothing after it.
        for (qsizetype i = 0; i < positions.size(); ++i) {
            if (i > 0)
                record += QLatin1Char(',');
            const qsizetype p = positions[i];
            if (p >= 1 && p <= fields.size()) {
                // dropControls stands first in the ||, so it runs on every chosen field, even
                // after cleaned is already true.
                cleaned = dropControls(fields[p - 1]) || cleaned;
                record += ListImportLines::CleanValue(fields[p - 1]);
            }
        }
        if (cleaned)
            ++cleanedLines;
        if (!writer.writeLine(record))
            break;
    }
    // A read error returns before commit, so a partly read file is never committed.
    if (!reader.errorString().isEmpty()) {
        error = reader.errorString();
        return false;
    }
    if (!writer.commit(&error))
        return false;
    return true;
}

} // namespace TextListImport
