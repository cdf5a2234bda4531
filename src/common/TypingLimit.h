#pragma once

class QLineEdit;

// Limits what the user can type into a box to `maxLength` characters.
// Unlike QLineEdit::setMaxLength, a longer text put in by the program (a
// stored value) stays whole, so loading and saving never cuts it; the user
// can shorten such a text but not lengthen it.
namespace TypingLimit {

void apply(QLineEdit *box, int maxLength);

} // namespace TypingLimit
