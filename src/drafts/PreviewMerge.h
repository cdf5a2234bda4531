#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the preview puts one recipient's values into the campaign's texts. The
// values go in as the record holds them; only the texts' fields are cleaned
// first, so a field written with "&nbsp;", a tab or a line break inside its
// brackets still meets its column.
namespace PreviewMerge {

// Inside brackets, each "&nbsp;" (any case) and each tab becomes one blank;
// everything else stays.
QString RemoveReturn(const QString &text);
// The body as the preview merges it: line breaks inside brackets removed,
// then RemoveReturn. Line breaks outside brackets stay, as in the message
// sent.
QString CleanBody(const QString &body);

// The texts of one record with its values merged, and the address the record
// is shown for.
struct MergedRecord
{
    QString Subject;
    QString Body;
    QString Attachment;
    // The value of the field "[Field:Email]" when it is not empty, else the
    // last value that passes the address check, else empty.
    QString To;
};

// Replaces, field by field in order and without regard to case, each field
// name by its value in body and subject, and its name without "Field:" in the
// attachment text (so a value holding a later field's name is replaced
// too). Nothing, with the reason, when the record has fewer values than
// there are field names.
std::optional<MergedRecord> Merge(const QStringList &fieldNames, const QStringList &values,
                                  const QString &subject, const QString &body,
                                  const QString &attachment, QString *error);

} // namespace PreviewMerge
