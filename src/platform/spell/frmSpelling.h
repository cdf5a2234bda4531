#pragma once

#include "SpellingSession.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

// The spelling dialog: shows each unknown word in its text with the
// dictionary's suggestions, and lets the user change or ignore it.
class frmSpelling : public QDialog, public SpellingPrompt
{
    Q_OBJECT

public:
    explicit frmSpelling(QWidget *parent = nullptr);

    SpellingAnswer ask(const SpellingQuestion &question) override;

    QTextEdit *txtContext = nullptr;
    QLineEdit *txtChangeTo = nullptr;
    QListWidget *lstSuggestions = nullptr;
    QPushButton *cmdIgnore = nullptr;
    QPushButton *cmdIgnoreAll = nullptr;
    QPushButton *cmdChange = nullptr;
    QPushButton *cmdChangeAll = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void finish(SpellingAnswer::Action action);

    SpellingAnswer::Action m_action = SpellingAnswer::Cancel;
};
