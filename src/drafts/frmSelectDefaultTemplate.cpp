/*
 * Lets the user pick one default template from a list in a modal dialog. Choose runs it and
 * returns the chosen template's key, or nothing when cancelled. OK on an empty list still counts
 * as cancelled, and Cancel, Esc and the close box all pass through reject. A check deferred until
 * the first show warns when the list is empty.
 */
#include "frmSelectDefaultTemplate.h"

#include "DefaultTemplateList.h"
#include "UserDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmSelectDefaultTemplate::frmSelectDefaultTemplate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDefaultTemplate"));
    setWindowTitle(QStringLiteral("Select Default Template"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    templates = new DefaultTemplateList(DefaultTemplateList::Style::Picker, this);
    lblDefaultTemplate =
        new QLabel(QStringLiteral("Please select a default template from the list below:"), this);
    lblDefaultTemplate->setObjectName(QStringLiteral("lblDefaultTemplate"));
    lblDefaultTemplate->setBuddy(templates->lvwDefaulttemplate);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDefaultTemplate);
    layout->addWidget(templates, 1);
    layout->addLayout(buttons);
    resize(560, 340);

    connect(cmdOK, &QPushButton::clicked, this, &frmSelectDefaultTemplate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectDefaultTemplate::cmdCancel_Click);
    connect(templates, &DefaultTemplateList::RowDoubleClicked, this,
            &frmSelectDefaultTemplate::cmdOK_Click);

    // The list is loaded in the constructor, so the count is known before the window shows.
    templates->Load();
}

void frmSelectDefaultTemplate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_activated limits the empty-list check to the first show.
    if (!m_activated) {
        m_activated = true;
        // Once the picker is up, so the message shows over it.
        QTimer::singleShot(0, this, &frmSelectDefaultTemplate::Form_Activate);
    }
}

void frmSelectDefaultTemplate::Form_Activate()
{
    if (templates->count() > 0)
        return;
    UserDialogs::message(this, QMessageBox::Information,
                         QStringLiteral("Missing Default Templates."),
                         QStringLiteral("Default template files are missing. Please re-install the "
                                        "program and try again, or contact the \"Support\" for "
                                        "help."));
}

void frmSelectDefaultTemplate::cmdOK_Click()
{
    // With no rows, OK closes the dialog as accepted but marks it cancelled, so Choose returns
    // nothing.
    if (templates->count() == 0) {
        m_cancelled = true;
    } else {
        m_templatePath = templates->SelectedKey();
        m_cancelled = false;
    }
    done(QDialog::Accepted);
}

void frmSelectDefaultTemplate::cmdCancel_Click()
{
    reject();
}

// Cancel, Esc and the close box all arrive here, so each of them marks the dialog cancelled.
void frmSelectDefaultTemplate::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

std::optional<QString> frmSelectDefaultTemplate::Choose(QWidget *owner)
{
    // The picker lives on the stack and is gone when Choose returns. exec's result is not used;
    // Cancelled alone decides the outcome.
    frmSelectDefaultTemplate picker(owner);
    picker.exec();
    if (picker.Cancelled())
        return std::nullopt;
    return picker.TemplatePath();
}
