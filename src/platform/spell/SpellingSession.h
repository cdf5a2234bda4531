#pragma once

#include <QString>
#include <QStringList>

class SpellChecker;

struct SpellingQuestion
{
    QString word;
    // The text the word stands in, and where in it.
    QString context;
    qsizetype position = 0;
    QStringList suggestions;
};

struct SpellingAnswer
{
    enum Action { Ignore, IgnoreAll, Change, ChangeAll, Cancel };
    Action action = Cancel;
    QString replacement;
};

// Who decides about each word the dictionary does not know: the spelling
// dialog, or a test.
class SpellingPrompt
{
public:
    virtual ~SpellingPrompt() = default;
    virtual SpellingAnswer ask(const SpellingQuestion &question) = 0;
};

// Goes through the texts word by word and asks the prompt about every word the
// dictionary does not know. Returns the texts with the changes made, up to a
// cancel. Words with digits, addresses and links are passed over.
QStringList checkSpelling(const SpellChecker &checker, SpellingPrompt &prompt, QStringList texts);
