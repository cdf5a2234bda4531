/*
 * Lets the user type or browse for the program an action starts and stores its path in File1.
 * setAction shows any path already stored, and Browse replaces the text with a file picked through
 * RuleValues::ProgramFilter. OK checks the text with RuleValues::IsProgramFile; on failure it
 * warns, returns focus to the field and keeps the dialog open.
 */
#include "frmSelectProgram.h"

#include "DialogParts.h"
#include "RuleValues.h"
#include "UserDialogs.h"
#include "clsFileController.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by the window title and the warning, so both read the same.
const QString ProgramCaption = QStringLiteral("Run a Program");
}

frmSelectProgram::frmSelectProgram(QWidget *parent)
    : RuleValueDialog(parent)
{
    setWindowTitle(ProgramCaption);
    txtProgramLocation = new QLineEdit(this);
    txtProgramLocation->setObjectName(QStringLiteral("txtProgramLocation"));
    txtProgramLocation->setMinimumWidth(320);
    auto *browse = DialogParts::button(QStringLiteral("&Browse..."), "cmdBrowse", this);
    // Without this, Browse could become the default button while it has focus, and Enter would
    // open the picker instead of pressing OK.
    browse->setAutoDefault(false);
    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    auto *grid = new QGridLayout;
    grid->addWidget(DialogParts::buddyLabel(QStringLiteral("&Please select the program location:"),
                                            txtProgramLocation, this, "lblSelectProgram"),
                    0, 0, 1, 2);
    grid->addWidget(txtProgramLocation, 1, 0);
    grid->addWidget(browse, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);
    // SetFixedSize makes the dialog exactly its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(browse, &QPushButton::clicked, this, &frmSelectProgram::cmdBrowse_Click);
    connect(buttons.ok, &QPushButton::clicked, this, &frmSelectProgram::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmSelectProgram::reject);
}

void frmSelectProgram::setAction(const clsActionPtr &action)
{
    m_action = action;
    // An empty File1 leaves the field as constructed, blank.
    if (m_action && !m_action->File1.isEmpty())
        txtProgramLocation->setText(m_action->File1);
}

void frmSelectProgram::cmdBrowse_Click()
{
    const QString path = clsFileController().GetFileName(0, RuleValues::ProgramFilter());
    // An empty result from the picker keeps whatever path was already typed.
    if (!path.isEmpty())
        txtProgramLocation->setText(path);
}

void frmSelectProgram::cmdOK_Click()
{
    const QString path = txtProgramLocation->text();
    if (!RuleValues::IsProgramFile(path)) {
        UserDialogs::message(this, QMessageBox::Warning, ProgramCaption,
                             QStringLiteral("The program you have specified does not exist, "
                                            "please try again."));
        txtProgramLocation->setFocus();
        return;
    }
    // Without an action, a valid path still confirms the dialog but is stored nowhere.
    if (m_action)
        m_action->File1 = path;
    confirm();
}
