#pragma once

#include "DraftFile.h"

#include <QString>

class QWidget;

// Saving an editor's message body to a file of the user's choice: the file
// holds the body and one CR LF, nothing else.
namespace MessageBodyFile {

// The save dialog's filter for a body of the mode.
QString SaveFilter(DraftFile::Mode mode);

// Asks for a file name with the mode's filter (no extension added) until
// the user cancels or picks a new file or agrees to replace the one picked
// ("The file '...' already exists. Do you want to replace the existing
// file?", titled caption), then writes the body. False when cancelled or
// when the write failed (the file writer has said why).
bool SaveAs(QWidget *owner, const QString &caption, const QString &body, DraftFile::Mode mode);

} // namespace MessageBodyFile
