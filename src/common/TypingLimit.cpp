#include "TypingLimit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace TypingLimit {
namespace {

// Refuses a typed character that would make the text longer than the limit.
// (A validator cannot do this: it also judges the text the program sets,
// and a text it found too long there would let every later edit through.)
class LengthGuard : public QObject
{
public:
    LengthGuard(QLineEdit *box, int maxLength)
        : QObject(box)
        , m_box(box)
        , m_maxLength(maxLength)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed.isEmpty() || !typed.front().isPrint())
            return false;
        const qsizetype after = m_box->text().size() - m_box->selectedText().size() + typed.size();
        return after > m_maxLength;
    }

private:
    QLineEdit *m_box;
    int m_maxLength;
};

} // namespace

void apply(QLineEdit *box, int maxLength)
{
    new LengthGuard(box, maxLength);
}

} // namespace TypingLimit
