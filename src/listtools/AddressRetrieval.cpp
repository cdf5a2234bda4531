/*
 * Mines e-mail addresses from an input file into an output list, one per line, in one of four ways
 * chosen by RetrieveOptions::type; it also counts the address lines of a list. Each retrieval
 * opens its files through RetrievalFiles, writes every match as soon as it is found, and ends with
 * finish(), which reports a read error first and otherwise commits the output. Status text,
 * progress, the pointer shape and closing boxes all go through the ListToolReport passed in, and
 * fail() is the shared error path that hides the bar, restores the pointer and shows a warning.
 */
#include "AddressRetrieval.h"

#include "ListToolReport.h"
#include "MailingListFile.h"

namespace {

using Pointer = ListToolReport::Pointer;

// The input and output of one retrieval, and the count it wrote.
struct RetrievalFiles
{
    MailingListReader input;
    MailingListWriter output;
    qint64 count = 0;

    // The input is opened first, so the output is not opened at all when the input fails; error
    // takes the failing side's text.
    bool open(const RetrieveOptions &options, QString &error)
    {
        if (!input.open(options.inputFile)) {
            error = input.errorString();
            return false;
        }
        if (!output.open(options.outputFile)) {
            error = output.errorString();
            return false;
        }
        return true;
    }
    bool write(const QString &address)
    {
        // The count rises before the write; the callers stop at the first failed write.
        ++count;
        return output.writeLine(address);
    }
    // The failure that ended the run, or empty when input and output are
    // both complete and the output is in place.
    QString finish()
    {
        // A read error returns before commit, so a partly read input never puts its output in
        // place.
        if (!input.errorString().isEmpty())
            return input.errorString();
        if (!output.commit())
            return output.errorString();
        return {};
    }
};

} // namespace

AddressRetrieval::AddressRetrieval(ListToolReport &report)
    : m_report(report)
{}

// Hides the bar and restores the pointer before the box, so the window is usable while the warning
// shows.
void AddressRetrieval::fail(const QString &description)
{
    m_report.progressVisible(false);
    m_report.pointer(Pointer::Normal);
    m_report.message(QMessageBox::Warning, ProgramInfo::Title, description);
}

// The count comes as text so that each caller picks its own format, plain or signed.
void AddressRetrieval::retrieveDone(const QString &error, const QString &count)
{
    if (!error.isEmpty())
        return fail(error);
    m_report.status(1, QStringLiteral("Email Addresses Retrieved: ") + count);
    m_report.progressVisible(false);
    m_report.message(QMessageBox::NoIcon, ProgramInfo::Title, QStringLiteral("Retrieve Done !"));
    m_report.pointer(Pointer::Normal);
}

QStringList AddressRetrieval::HeaderNames(const RetrieveOptions &options)
{
    // names runs parallel to options.fields; the fifth entry is the user's key string, trimmed.
    // E.g. fields {true, false, true, false, false} give "From:" and "CC:".
    const QStringList names{QStringLiteral("From:"), QStringLiteral("To:"), QStringLiteral("CC:"),
                            QStringLiteral("Reply-To:"), options.keyString.trimmed()};
    QStringList ticked;
    for (size_t i = 0; i < options.fields.size(); ++i) {
        if (options.fields[i])
            ticked.append(names[qsizetype(i)]);
    }
    return ticked;
}

void AddressRetrieval::StartRetrieve(const RetrieveOptions &options)
{
    // Any type other than 0, 1 or 2 falls through to the comma reader.
    switch (options.type) {
    case RetrieveOptions::EmailFolder:
        return RetrieveEmailFile(options);
    case RetrieveOptions::Html:
        return RetrieveHtmlFile(options);
    case RetrieveOptions::Bracket:
        return RetrieveBracketFile(options);
    default:
        return RetrieveCommaFile(options);
    }
}

QString AddressRetrieval::GetEmailAddress(const QString &sEmail)
{
    QString copy = sEmail;
    copy.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    copy.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    const qsizetype open = copy.indexOf(u'<');
    if (open >= 0) {
        const qsizetype close = copy.indexOf(u'>', open + 1);
        return close < 0 ? copy.mid(open + 1) : copy.mid(open + 1, close - open - 1);
    }
    const QLatin1String mailto("mailto:");
    const qsizetype at = copy.indexOf(mailto, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const qsizetype start = at + mailto.size();
        const qsizetype bracket = copy.indexOf(u']');
        return bracket > at ? copy.mid(start, bracket - start) : copy.mid(start);
    }
    // Returns the untouched input, so entities stay as they were when the text holds neither "<"
    // nor "mailto:".
    return sEmail;
}

void AddressRetrieval::RetrieveEmailFile(const RetrieveOptions &options)
{
    RetrievalFiles files;
    QString error;
    if (!files.open(options, error))
        return fail(error);
    m_report.pointer(Pointer::HourglassWindow);
    m_report.status(1, QStringLiteral("Please wait for retrieving email address ..."));
    const QStringList names = HeaderNames(options);
    QString line;
    while (files.input.readLine(line)) {
        // A line is taken when it holds any chosen header name anywhere in it, in any case, not
        // just at its start.
        const bool selected = std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
            return line.contains(name, Qt::CaseInsensitive);
        });
        if (!selected)
            continue;
        // The value is everything after the first colon; a line with no colon keeps the whole
        // line, since indexOf gives -1.
        QString value = line.mid(line.indexOf(u':') + 1);
        // The "@" must come after at least one character, so "@x" is skipped while " a@b" is kept.
        if (value.indexOf(u'@') < 1)
            continue;
        m_report.status(1, QStringLiteral("Email Addresses Retrieved: ")
                               + QString::number(files.count + 1));
        if (value.contains(QLatin1String("[mailto:"), Qt::CaseInsensitive)) {
            value.replace(QLatin1String("[mailto:"), QLatin1String("<"), Qt::CaseInsensitive);
            value.replace(u']', u'>');
        }
        if (options.emailOnly)
            value = GetEmailAddress(value);
        if (!files.write(value.trimmed()))
            return fail(files.output.errorString());
    }
    error = files.finish();
    if (!error.isEmpty())
        return fail(error);
    // This type ends without retrieveDone, so its box shows no count and it does not touch the
    // progress bar.
    m_report.message(QMessageBox::Information, QStringLiteral("Vevivade - Retrieve"),
                     QStringLiteral("Retrieve Done !"));
    m_report.pointer(Pointer::Normal);
}

// Trace of ` a , "b,c" x, d`: gives "a", "b,c" and "d". An empty line gives one empty field, "a,"
// gives "a" and an empty field, and a quote with no closing one runs to the end of the line.
QStringList AddressRetrieval::DelimitedFields(const QString &line)
{
    QStringList fields;
    qsizetype at = 0;
    const qsizetype length = line.size();
    for (;;) {
        while (at < length && line.at(at) == u' ')
            ++at;
        qsizetype comma = -1;
        if (at < length && line.at(at) == u'"') {
            const qsizetype quote = line.indexOf(u'"', at + 1);
            fields.append(quote < 0 ? line.mid(at + 1) : line.mid(at + 1, quote - at - 1));
            // What follows the closing quote up to the comma is not data.
            comma = quote < 0 ? -1 : line.indexOf(u',', quote + 1);
        } else {
            comma = line.indexOf(u',', at);
            QString field = comma < 0 ? line.mid(at) : line.mid(at, comma - at);
            // Trailing blanks are dropped only from unquoted fields; quoted text is kept exactly
            // as written.
            while (field.endsWith(u' '))
                field.chop(1);
            fields.append(field);
        }
        if (comma < 0)
            return fields;
        at = comma + 1;
    }
}

void AddressRetrieval::RetrieveHtmlFile(const RetrieveOptions &options)
{
    m_report.pointer(Pointer::HourglassWindow);
    m_report.progressVisible(true);
    m_report.status(1, QStringLiteral("Please wait while retrieving ...."));
    RetrievalFiles files;
    QString error;
    if (!files.open(options, error))
        return fail(error);
    m_report.progressRange(files.input.size());
    const QLatin1String mailto("MAILTO:");
    QString line;
    qint64 shownStep = 0;
    // Progress moves in about a hundred steps: a 12,345-byte input gives a step of 123 bytes, and
    // the bar is updated only when position divided by step changes.
    const qint64 step = std::max<qint64>(files.input.size() / 100, 1);
    while (files.input.readLine(line)) {
        for (QString field : DelimitedFields(line)) {
            qsizetype at;
            while ((at = field.indexOf(mailto, 0, Qt::CaseInsensitive)) >= 0) {
                field = field.mid(at + mailto.size());
                QString address = field;
                const qsizetype close = field.indexOf(u'>');
                if (close >= 0) {
                    address = field.left(close);
                    field = field.mid(close + 1);
                }
                address.remove(u'"').remove(u'\'');
                if (!files.write(address.trimmed().toLower()))
                    return fail(files.output.errorString());
            }
        }
        if (files.input.position() / step != shownStep) {
            shownStep = files.input.position() / step;
            m_report.progressValue(files.input.position());
        }
    }
    // The bar goes back to empty before the closing box.
    m_report.progressValue(0);
    retrieveDone(files.finish(), QString::number(files.count));
}

void AddressRetrieval::RetrieveBracketFile(const RetrieveOptions &options)
{
    m_report.pointer(Pointer::HourglassWindow);
    m_report.status(1, QStringLiteral("Please wait while retrieving ..."));
    RetrievalFiles files;
    QString error;
    if (!files.open(options, error))
        return fail(error);
    QString line;
    while (files.input.readLine(line)) {
        qsizetype open;
        while ((open = line.indexOf(u'<')) >= 0) {
            const qsizetype close = line.indexOf(u'>', open + 1);
            // The address needs at least two characters before its "@" (the
            // "<" counts as one of them when no ">" closes it).
            const QString span = close < 0 ? line.mid(open) : line.mid(open + 1, close - open - 1);
            // Spans are written as they stand, without trimming.
            if (span.indexOf(u'@') >= 2 && !files.write(span))
                return fail(files.output.errorString());
            if (close < 0)
                break;
            line = line.mid(close + 1);
        }
    }
    retrieveDone(files.finish(), QString::number(files.count));
}

void AddressRetrieval::RetrieveCommaFile(const RetrieveOptions &options)
{
    m_report.pointer(Pointer::HourglassWindow);
    m_report.status(1, QStringLiteral("Please wait while retrieving ...."));
    RetrievalFiles files;
    QString error;
    if (!files.open(options, error))
        return fail(error);
    QString line;
    while (files.input.readLine(line)) {
        // Splits on every comma with no quote handling. The "@" test runs before trimming, so
        // leading blanks count: " a@b" has its "@" at index 2 and is written as "a@b".
        for (const QString &field : line.split(u',')) {
            if (field.indexOf(u'@') >= 2 && !files.write(field.trimmed()))
                return fail(files.output.errorString());
        }
    }
    // Unlike the HTML and bracket readers, this one shows the count through SignedNumber.
    retrieveDone(files.finish(), ListTools::SignedNumber(files.count));
}

void AddressRetrieval::StartCount(const QString &countFile)
{
    m_report.status(1, QStringLiteral("Please wait while counting .... "));
    MailingListReader input;
    if (!input.open(countFile))
        return fail(input.errorString());
    m_report.pointer(Pointer::HourglassWindow);
    qint64 count = 0;
    QByteArray line;
    while (input.readLine(line)) {
        // Lines that open with "[" or close with "]" are not counted; every other line is, empty
        // ones included.
        if (line.startsWith('[') || line.endsWith(']'))
            continue;
        // The status is refreshed only every 1000 lines, and the exact total is shown at the end.
        if (++count % 1000 == 0)
            m_report.status(2, QStringLiteral("Count: ") + QString::number(count));
    }
    if (!input.errorString().isEmpty())
        return fail(input.errorString());
    m_report.status(1, QStringLiteral("Finished."));
    m_report.status(2, QStringLiteral("Count: ") + QString::number(count));
    m_report.message(QMessageBox::NoIcon, ProgramInfo::Title,
                     QStringLiteral("Count Address Done !"));
    m_report.pointer(Pointer::Normal);
}
