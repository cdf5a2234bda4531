/*
 * A dialog that edits the word list of one condition. Row 0 of the list holds m_listTitle as a
 * heading, and the words follow it. setObject loads the words from the condition's value through
 * RuleValues::WordsOf. Add appends the typed text and Remove drops the selected word. OK writes
 * rows 1 onward back through RuleValues::ValueOf, then confirms. updateButtons keeps the button
 * states in step with the typed text and the selection.
 */
#include "frmContainsWords.h"

#include "DialogParts.h"
#include "RuleValues.h"
#include "UserDialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString WordsCaption = QStringLiteral("Type Specific Word");
}

frmContainsWords::frmContainsWords(QWidget *parent)
    : RuleValueDialog(parent)
{
    setWindowTitle(WordsCaption);
    txtWord = new QLineEdit(this);
    txtWord->setObjectName(QStringLiteral("txtWord"));
    lstWords = new QListWidget(this);
    lstWords->setObjectName(QStringLiteral("lstWords"));
    lstWords->setMinimumSize(300, 160);
    cmdAdd = DialogParts::button(QStringLiteral("&Add"), "cmdAdd", this);
    cmdRemove = DialogParts::button(QStringLiteral("&Remove"), "cmdRemove", this);
    // Remove is not auto-default either, so Enter keeps going to Add.
    cmdRemove->setAutoDefault(false);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("fraLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    const DialogParts::ButtonRow buttons =
        DialogParts::okCancelRow(this, QStringLiteral("&OK"), QStringLiteral("Cancel"));
    // Enter adds the typed word: Add, not OK, is the default button.
    buttons.ok->setAutoDefault(false);
    buttons.cancel->setAutoDefault(false);
    cmdAdd->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(
        DialogParts::buddyLabel(QStringLiteral("&Type specific words or phrase, and click Add:"),
                                txtWord, this, "lblType"),
        0, 0, 1, 2);
    grid->addWidget(txtWord, 1, 0);
    grid->addWidget(cmdAdd, 1, 1);
    grid->addWidget(DialogParts::buddyLabel(QStringLiteral("&Words:"), lstWords, this, "lblWords"),
                    2, 0, 1, 2);
    grid->addWidget(lstWords, 3, 0);
    grid->addWidget(cmdRemove, 3, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(line);
    layout->addLayout(buttons.layout);
    // The dialog is held at its layout's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtWord, &QLineEdit::textChanged, this, &frmContainsWords::updateButtons);
    connect(lstWords, &QListWidget::itemSelectionChanged, this, &frmContainsWords::updateButtons);
    connect(cmdAdd, &QPushButton::clicked, this, &frmContainsWords::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmContainsWords::cmdRemove_Click);
    connect(buttons.ok, &QPushButton::clicked, this, &frmContainsWords::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmContainsWords::reject);
    // The initial state has no text and no selection, so Add and Remove both start disabled.
    updateButtons();
}

void frmContainsWords::setObject(const clsConditionPtr &condition)
{
    // The condition is kept and changed only on OK; with a null condition the list shows just the
    // title row.
    m_condition = condition;
    DisplayCondition();
    updateButtons();
}

void frmContainsWords::DisplayCondition()
{
    lstWords->clear();
    // The title always sits at row 0, so every word row counts from 1.
    lstWords->addItem(m_listTitle);
    if (m_condition)
        lstWords->addItems(RuleValues::WordsOf(m_condition->value));
}

void frmContainsWords::updateButtons()
{
    cmdAdd->setEnabled(!txtWord->text().isEmpty());
    const QListWidgetItem *item = lstWords->currentItem();
    // Remove applies only to a selected word row, never to the title at row 0.
    cmdRemove->setEnabled(item && item->isSelected() && lstWords->row(item) > 0);
}

void frmContainsWords::cmdAdd_Click()
{
    // Text is added as typed, with no trimming and no check for duplicates.
    if (txtWord->text().isEmpty())
        return;
    lstWords->addItem(txtWord->text());
    txtWord->clear();
    updateButtons();
}

void frmContainsWords::cmdRemove_Click()
{
    const int row = lstWords->currentRow();
    // Row 0, the title, and row -1, no current row, are ignored.
    if (row > 0)
        delete lstWords->takeItem(row);
    updateButtons();
}

void frmContainsWords::cmdOK_Click()
{
    // A count of 1 means only the title is listed; the warning keeps the dialog open.
    if (lstWords->count() <= 1) {
        UserDialogs::message(this, QMessageBox::Warning, WordsCaption,
                             QStringLiteral("Please add specific words to list."));
        return;
    }
    QStringList words;
    for (int row = 1; row < lstWords->count(); ++row)
        words << lstWords->item(row)->text();
    // Without a condition the words are dropped, but the dialog still confirms.
    if (m_condition)
        m_condition->value = RuleValues::ValueOf(words);
    confirm();
}
