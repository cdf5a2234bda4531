/*
 * Holds the message picker's rules apart from its window: the Browse filter and the entry it
 * starts on, the body type of a chosen file, and the result of OK. Ok starts from an OkOutcome
 * whose defaults mean close and cancel, then changes only what the chosen option earns.
 */
#include "MessagePicker.h"

#include <QFileInfo>

namespace MessagePicker {

QString BrowseFilter()
{
    return QStringLiteral("HTML File (*.htm;*.html)|*.htm;*.html|Text File (*.txt)|*.txt|"
                          "All File (*.*)|*.*");
}

qint16 StartFilterIndex(qint32 messageMode)
{
    // Mode 2 starts on the text filter; 1 and any other mode start on HTML. For example, mode 0
    // gives 1.
    return messageMode == 1 || messageMode == 2 ? qint16(messageMode) : qint16(1);
}

qint32 BodyTypeOf(const QString &path)
{
    // Both endings are tested because ".htm" is not a suffix of ".html". "Page.HTML" gives 1 and
    // "a.htmx" gives 2.
    const bool html = path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
                      || path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
    return html ? 1 : 2;
}

QString NotFoundMessage(const QString &path)
{
    return QStringLiteral("File '") + path + QStringLiteral("' not found.");
}

OkOutcome Ok(bool fromFile, const DraftRow *selectedDraft, const QString &typedPath)
{
    OkOutcome outcome;
    if (!fromFile) {
        // With no draft stored there is nothing to choose: OK cancels.
        if (selectedDraft) {
            outcome.Subject = selectedDraft->Subject;
            outcome.MailingList = selectedDraft->FileLocation;
            outcome.Cancelled = false;
        }
        return outcome;
    }
    // The type of the file is the opener's concern; only its existence counts.
    if (!QFileInfo(typedPath).isFile()) {
        outcome.Close = false;
        outcome.Refusal = NotFoundMessage(typedPath);
        return outcome;
    }
    outcome.MailingList = typedPath;
    outcome.Cancelled = false;
    return outcome;
}

} // namespace MessagePicker
