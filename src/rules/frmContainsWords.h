#pragma once

#include "RuleValueDialog.h"
#include "clsCondition.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// The words a "contains" condition looks for, typed one by one. The
// word list shows the condition text as its first entry; OK writes the
// words, joined by "|#|", into the condition's value.
class frmContainsWords : public RuleValueDialog
{
    Q_OBJECT

public:
    explicit frmContainsWords(QWidget *parent = nullptr);

    QString ListTitle() const { return m_listTitle; }
    void setListTitle(const QString &title) { m_listTitle = title; }
    clsConditionPtr Object() const { return m_condition; }
    // Shows the title and the condition's words.
    void setObject(const clsConditionPtr &condition);

    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdOK_Click();

private:
    void DisplayCondition();
    void updateButtons();

    QString m_listTitle;
    clsConditionPtr m_condition;
    QLineEdit *txtWord = nullptr;
    QListWidget *lstWords = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRemove = nullptr;
};
