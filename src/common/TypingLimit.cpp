#include "TypingLimit.h"

#include <QLineEdit>
#include <QValidator>

namespace TypingLimit {
namespace {

// Refuses an edit that makes the text longer than the limit and longer
// than it was.
class LengthValidator : public QValidator
{
public:
    LengthValidator(QLineEdit *box, int maxLength)
        : QValidator(box)
        , m_maxLength(maxLength)
        , m_length(box->text().size())
    {
        // The box holds the edited text already when it asks, so the
        // length before the edit is kept here.
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_length = text.size(); });
    }

    State validate(QString &input, int &) const override
    {
        return input.size() <= m_maxLength || input.size() <= m_length ? Acceptable : Invalid;
    }

private:
    int m_maxLength;
    qsizetype m_length;
};

} // namespace

void apply(QLineEdit *box, int maxLength)
{
    box->setValidator(new LengthValidator(box, maxLength));
}

} // namespace TypingLimit
