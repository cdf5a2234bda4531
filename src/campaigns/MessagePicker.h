#pragma once

#include <QString>

// The rules of the message picker, without its window: what OK gives back
// and how an opener reads the chosen file.
namespace MessagePicker {

// The filter of the Browse dialog, HTML first, then text, then any file.
QString BrowseFilter();
// The filter the Browse dialog starts on: 1 (HTML) or 2 (text) by the
// opener's body mode, the first for any other mode.
qint16 StartFilterIndex(qint32 messageMode);

// 1 (HTML) for a file whose name ends in ".htm" or ".html" (any case),
// else 2 (plain text): the body type an opener loads the chosen file as.
qint32 BodyTypeOf(const QString &path);

// "File '<path>' not found."
QString NotFoundMessage(const QString &path);

// The chosen draft row, when the draft list has one selected.
struct DraftRow
{
    QString Subject;
    QString FileLocation;
};

// What OK does: closes the picker (returning a file unless Cancelled), or
// refuses with Refusal and keeps it open.
struct OkOutcome
{
    bool Close = true;
    bool Cancelled = true;
    QString MailingList;
    QString Subject;
    QString Refusal; // set when the picker stays open
};

// OK with the draft option (fromFile false) or the file option.
OkOutcome Ok(bool fromFile, const DraftRow *selectedDraft, const QString &typedPath);

} // namespace MessagePicker
