#pragma once

#include <QString>

#include <optional>

// The route of the message draft wizard, without its window. Step 1 asks how
// the draft is made, step 2 which default template, step 3 its name,
// subject and file location, step 4 finishes. A blank message skips step 2,
// and its window captions number the steps it shows (1, 2, 3).
class DraftWizardSteps
{
public:
    // The choices of step 1.
    bool blankMessage = true;
    bool plainText = false;

    static QString Title(int step);
    int CaptionNumber(int step) const;
    int NextStep(int step) const;
    int PreviousStep(int step) const;

    // The save dialog's filter for the chosen format.
    QString FileFilter() const;

    // The first failing check of step 3, with the field it points at.
    enum class Field { Name, Subject, FileLocation };
    struct Failure
    {
        QString text;
        Field field;
    };
    std::optional<Failure> CheckDetails(const QString &name, const QString &subject,
                                        const QString &fileLocation) const;
};
