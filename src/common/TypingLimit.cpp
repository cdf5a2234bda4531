#include "TypingLimit.h"

#include <QLineEdit>

#include <utility>

namespace TypingLimit {
namespace {

// Takes back an edit of the user's that makes the text longer than the
// limit and longer than it was. (A validator cannot do this: it also judges
// the text the program sets, and a text it found too long there would let
// every later edit through.)
class LengthGuard : public QObject
{
public:
    LengthGuard(QLineEdit *box, int maxLength)
        : QObject(box)
        , m_current(box->text())
    {
        // textChanged comes before textEdited, so the text before the edit
        // is the one before the last change.
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_previous = std::exchange(m_current, text); });
        connect(box, &QLineEdit::textEdited, this, [this, box, maxLength](const QString &text) {
            if (text.size() <= maxLength || text.size() <= m_previous.size())
                return;
            const int cursor = box->cursorPosition() - int(text.size() - m_previous.size());
            box->setText(m_previous);
            box->setCursorPosition(qMax(0, cursor));
        });
    }

private:
    QString m_previous;
    QString m_current;
};

} // namespace

void apply(QLineEdit *box, int maxLength)
{
    new LengthGuard(box, maxLength);
}

} // namespace TypingLimit
