/*
 * Merges one recipient's values into the campaign's subject, body and attachment text.
 * walkBrackets tracks whether each character is inside square brackets and lets a callback rewrite
 * the characters inside. RemoveReturn uses it to turn "&nbsp;" and tabs into blanks, and CleanBody
 * first uses it to drop line breaks, then applies RemoveReturn. Merge then replaces each field
 * name by its value and picks the address the record is shown for.
 */
#include "PreviewMerge.h"

#include "AddressCheck.h"

namespace PreviewMerge {
namespace {

const QString kNbsp = QStringLiteral("&nbsp;");

// Walks the text keeping whether it is inside brackets, and gives each
// character inside them to `inside`, which appends what stands for it and
// says how many characters it took.
template<typename Inside> QString walkBrackets(const QString &text, Inside inside)
{
    QString result;
    result.reserve(text.size());
    // "[" switches bracket mode on and "]" switches it off; there is no nesting. In "[a[b]c]", the
    // "c" is outside. A "[" that is never closed keeps the rest of the text inside.
    bool inBrackets = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u'[' || c == u']') {
            inBrackets = c == u'[';
            result += c;
            ++i;
        } else if (inBrackets) {
            // The callback returns how many characters it consumed, so a multi-character match
            // like "&nbsp;" is skipped as a whole.
            i += inside(QStringView(text).mid(i), result);
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

} // namespace

QString RemoveReturn(const QString &text)
{
    return walkBrackets(text, [](QStringView rest, QString &result) -> qsizetype {
        if (rest.startsWith(kNbsp, Qt::CaseInsensitive)) {
            result += u' ';
            // Example: "[First&NBSP;Name]" becomes "[First Name]", because the match ignores case
            // and six characters are consumed.
            return kNbsp.size();
        }
        result += rest.front() == u'\t' ? QChar(u' ') : rest.front();
        return 1;
    });
}

QString CleanBody(const QString &body)
{
    // Carriage returns and line feeds inside brackets are dropped, so "[Field:\r\nEmail]" becomes
    // "[Field:Email]" before RemoveReturn runs.
    const QString joined = walkBrackets(body, [](QStringView rest, QString &result) -> qsizetype {
        if (rest.front() != u'\r' && rest.front() != u'\n')
            result += rest.front();
        return 1;
    });
    return RemoveReturn(joined);
}

std::optional<MergedRecord> Merge(const QStringList &fieldNames, const QStringList &values,
                                  const QString &subject, const QString &body,
                                  const QString &attachment, QString *error)
{
    // Only too few values fail. Values beyond the number of field names are ignored.
    if (values.size() < fieldNames.size()) {
        if (error)
            *error = QStringLiteral("the record has %1 values for %2 fields")
                         .arg(values.size())
                         .arg(fieldNames.size());
        return std::nullopt;
    }
    MergedRecord merged{subject, body, attachment, {}};
    QString email;
    QString lastValid;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const QString &name = fieldNames.at(i);
        const QString &value = values.at(i);
        merged.Body.replace(name, value, Qt::CaseInsensitive);
        // The attachment text uses the name without "Field:", so "[Field:File]" is looked for as
        // "[File]".
        merged.Attachment.replace(
            QString(name).remove(QStringLiteral("Field:"), Qt::CaseInsensitive), value,
            Qt::CaseInsensitive);
        merged.Subject.replace(name, value, Qt::CaseInsensitive);
        if (name.compare(QLatin1String("[Field:Email]"), Qt::CaseInsensitive) == 0)
            email = value;
        // Every value is tested, not only address columns, so the last value that passes wins. For
        // example, a row with two valid addresses and no "[Field:Email]" takes the second.
        if (modUtility::IsValidEmailAddress(value))
            lastValid = value;
    }
    merged.To = email.isEmpty() ? lastValid : email;
    return merged;
}

} // namespace PreviewMerge
