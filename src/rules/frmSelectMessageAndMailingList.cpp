/*
 * Shows two drop-down lists, one of message drafts and one of mailing lists, and writes the chosen
 * pair back into an action. The caller sets the catalog first and then calls setAction, which
 * fills both lists from the catalog and preselects the entries named by File1 and File2. OK copies
 * both choices into File1 and File2 and confirms. An empty choice or a missing action rejects
 * instead.
 */
#include "frmSelectMessageAndMailingList.h"

#include "ActionTargets.h"
#include "DialogParts.h"
#include "UserDialogs.h"
#include "clsCatalog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds a named combo box at least 360 pixels wide; with AdjustToMinimumContentsLengthWithIcon,
// long entries do not widen it beyond that.
QComboBox *dropDown(const char *name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setMinimumWidth(360);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return list;
}

} // namespace

frmSelectMessageAndMailingList::frmSelectMessageAndMailingList(QWidget *parent)
    : RuleValueDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Sent Message to People in the Mailing List"));
    cboMessageTemplate = dropDown("cboMessageTemplate", this);
    cboMailingList = dropDown("cboMailingList", this);
    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        DialogParts::buddyLabel(QStringLiteral("Select a Message &Template from list:"),
                                cboMessageTemplate, this, "lblMessageTemplate"));
    layout->addWidget(cboMessageTemplate);
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Select a &Mailing List from list:"),
                                              cboMailingList, this, "lblMailingList"));
    layout->addWidget(cboMailingList);
    layout->addLayout(buttons.layout);
    // Only the width follows a resize.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The size hint is taken only after every widget and the button row are in the layout, so the
    // cap matches the finished dialog's height.
    setMaximumHeight(sizeHint().height());
    connect(buttons.ok, &QPushButton::clicked, this, &frmSelectMessageAndMailingList::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmSelectMessageAndMailingList::reject);
}

void frmSelectMessageAndMailingList::setAction(const clsActionPtr &action)
{
    m_action = action;
    // PopulateCombo does nothing without a catalog, so setCatalog has to come before setAction or
    // both lists stay empty.
    PopulateCombo();
}

void frmSelectMessageAndMailingList::PopulateCombo()
{
    // With either part missing, the lists stay empty and OK rejects.
    if (!m_catalog || !m_action)
        return;
    const auto drafts = ActionTargets::Drafts(*m_catalog);
    if (!drafts) {
        UserDialogs::message(this, QMessageBox::Critical, windowTitle(),
                             QStringLiteral("Can not get the Message Draft from database."));
        return;
    }
    // File1 names the draft to preselect in the message list.
    ActionTargets::Fill(cboMessageTemplate, *drafts, m_action->File1);
    // Which mailing lists are offered depends on the action's code, not only on the catalog.
    const auto lists = ActionTargets::MailingLists(*m_catalog, m_action->Action);
    // If the drafts could not be read, this point is never reached, so the mailing list stays
    // unfilled as well.
    if (!lists) {
        UserDialogs::message(this, QMessageBox::Critical, windowTitle(),
                             QStringLiteral("Can not retrieve the Mailing List from database."));
        return;
    }
    ActionTargets::Fill(cboMailingList, *lists, m_action->File2);
}

void frmSelectMessageAndMailingList::cmdOK_Click()
{
    const QString draft = ActionTargets::Chosen(cboMessageTemplate);
    const QString list = ActionTargets::Chosen(cboMailingList);
    // An incomplete choice closes the dialog as cancelled rather than asking again, and the action
    // is left unchanged.
    if (draft.isEmpty() || list.isEmpty() || !m_action) {
        reject();
        return;
    }
    m_action->File1 = draft;
    m_action->File2 = list;
    confirm();
}
