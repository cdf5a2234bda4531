#pragma once

#include <QString>

class clsMessageEdit;

// The placeholder "[Field:" column "]" that stands for a list column in a
// campaign's subject or body, replaced per recipient when the campaign is
// previewed or sent (without regard to case). The editors offer the columns
// as bracketed headings ("[Email]"), the form a list file's first line names
// them in.
namespace PersonalizedField {

// The placeholder of an offered item: every "[" becomes "[Field:", so
// "[Email]" gives "[Field:Email]"; an item without "[" stays as it is.
QString fromItem(const QString &item);

// Puts the placeholder of a chosen item at the selection of the editor's
// edit control (the HTML body, a rich-text box or the subject box; any other
// control takes nothing). A failure is logged after the handler's name
// ("frmMessageBodyEditor_cboCustomField_Click" and the like).
void insert(clsMessageEdit &messageEdit, const QString &item, const QString &handlerName);

} // namespace PersonalizedField
