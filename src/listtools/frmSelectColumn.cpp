/*
 * A modal picker that lists columns, each item carrying its column number as data. Choose fills
 * the list, selects the first row, runs the picker, and returns the current item's number unless
 * the picker was cancelled. OK needs a selected row and is the only path that clears m_cancelled.
 * Cancel, Escape and the user's close box first ask a Yes/No question, and only Yes ends the
 * picker. Because m_cancelled starts true, any end other than OK counts as a cancel.
 */
#include "frmSelectColumn.h"

#include "DialogParts.h"
#include "UserDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectColumn::frmSelectColumn(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setWindowTitle(QStringLiteral("Select email column"));
    lstColumn = new QListWidget(this);
    lstColumn->setObjectName(QStringLiteral("lstColumn"));
    lblSelectcolumn = DialogParts::buddyLabel(
        QStringLiteral("Vedavaverezuzu have found: more than 1 column in your list contain email "
                       "address. Please select a column that contain email addresses you want to "
                       "validate."),
        lstColumn, this, "lblSelectcolumn");
    lblSelectcolumn->setWordWrap(true);
    // okCancelRow supplies both buttons and their layout, which goes below the list.
    const DialogParts::ButtonRow row = DialogParts::okCancelRow(this);
    cmdOK = row.ok;
    cmdCancel = row.cancel;
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblSelectcolumn);
    layout->addWidget(lstColumn);
    layout->addLayout(row.layout);
    setFixedSize(380, 260);

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectColumn::cmdOK_Click);
    // Cancel is routed to the overridden reject, so it asks before giving up, just as Escape does
    // through QDialog.
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectColumn::reject);
}

std::optional<qsizetype> frmSelectColumn::Choose(QWidget *owner,
                                                 const QList<QPair<QString, qsizetype>> &columns)
{
    frmSelectColumn picker(owner);
    for (const auto &[text, column] : columns) {
        auto *item = new QListWidgetItem(text, picker.lstColumn);
        item->setData(Qt::UserRole, column);
    }
    // With an empty columns list there is no row 0, so nothing is current and Choose can only
    // return nothing.
    picker.lstColumn->setCurrentRow(0);
    picker.exec();
    const QListWidgetItem *chosen = picker.lstColumn->currentItem();
    // Cancelled is checked first. For example, if the user picks the item ("E-mail", 3) and
    // presses OK, the result is 3, but after Cancel it is nothing even though a row is still
    // current.
    if (picker.Cancelled() || !chosen)
        return std::nullopt;
    return chosen->data(Qt::UserRole).value<qsizetype>();
}

void frmSelectColumn::cmdOK_Click()
{
    // The user can deselect the current row, so OK reports the missing choice and leaves the
    // picker open instead of accepting.
    if (lstColumn->selectedItems().isEmpty()) {
        UserDialogs::message(this, QMessageBox::Information, windowTitle(),
                             QStringLiteral("Please select a column to validate."));
        return;
    }
    // This is the only place the flag is cleared, so Cancelled() is false only after a successful
    // OK.
    m_cancelled = false;
    accept();
}

bool frmSelectColumn::confirmCancel()
{
    return UserDialogs::message(
               this, QMessageBox::Question, windowTitle(),
               QStringLiteral("If you do not select any column as email column then the program "
                              "don't known which column will been validated. \r\n"
                              "The program will quit validation.\r\n"
                              "Are you sure you want to do this?"),
               QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void frmSelectColumn::reject()
{
    // Answering No keeps the picker open with its selection unchanged.
    if (!confirmCancel())
        return;
    m_cancelled = true;
    QDialog::reject();
}

void frmSelectColumn::closeEvent(QCloseEvent *event)
{
    // Only the user's close asks; a close by the program goes through. Either
    // way the open picker gives up choosing.
    if (event->spontaneous() && isVisible() && !confirmCancel()) {
        event->ignore();
        return;
    }
    // The base's close would call reject(), which asks once more: hide
    // through the base's reject instead.
    if (isVisible()) {
        m_cancelled = true;
        QDialog::reject();
    }
    event->accept();
}
