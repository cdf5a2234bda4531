/*
 * Shows one drop-down list whose contents depend on the action's code: message drafts or mailing
 * lists. It can also show attachment controls or a "do not modify original" tick. setAction asks
 * ActionTargets::KindOf for the kind, fills the list, sets the caption and label, and shows only
 * the extra controls that kind uses. OK writes the choice into File1, together with the attachment
 * for attachment kinds and the tick into File2 for keep-original kinds. The caller sets the
 * catalog before the action.
 */
#include "frmSelectMessageOrMailingList.h"

#include "ActionMessageFile.h"
#include "ActionTargets.h"
#include "DialogParts.h"
#include "ListViewHelpers.h"
#include "clsCatalog.h"
#include "clsFileController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSelectMessageOrMailingList::frmSelectMessageOrMailingList(QWidget *parent)
    : RuleValueDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // This is a placeholder title; setAction replaces it whenever the action's kind has a source.
    setWindowTitle(QStringLiteral("Select &"));
    cboFileName = new QComboBox(this);
    cboFileName->setObjectName(QStringLiteral("cboFileName"));
    cboFileName->setMinimumWidth(360);
    cboFileName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblMessageOrMailingList =
        DialogParts::buddyLabel(QStringLiteral("&Please select a Message/Mailing List from list."),
                                cboFileName, this, "lblMessageOrMailingList");
    chkAttachment = new QCheckBox(QStringLiteral("Attach:"), this);
    chkAttachment->setObjectName(QStringLiteral("chkAttachment"));
    txtAttachment = new QLineEdit(this);
    txtAttachment->setObjectName(QStringLiteral("txtAttachment"));
    txtAttachment->setAccessibleName(QStringLiteral("Attachment"));
    cmdBrowse = DialogParts::button(QStringLiteral("..."), "cmdBrowse", this);
    cmdBrowse->setAccessibleName(QStringLiteral("Browse for the attachment"));
    cmdBrowse->setAutoDefault(false);
    // All three attachment controls start hidden. setAction shows all of them for attachment kinds
    // and only the check box for keep-original kinds.
    for (QWidget *hidden :
         {static_cast<QWidget *>(chkAttachment), static_cast<QWidget *>(txtAttachment),
          static_cast<QWidget *>(cmdBrowse)})
        hidden->hide();
    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);

    auto *attach = new QHBoxLayout;
    attach->addWidget(chkAttachment);
    attach->addWidget(txtAttachment, 1);
    attach->addWidget(cmdBrowse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessageOrMailingList);
    layout->addWidget(cboFileName);
    layout->addLayout(attach);
    layout->addStretch();
    layout->addLayout(buttons.layout);

    connect(chkAttachment, &QCheckBox::clicked, this,
            &frmSelectMessageOrMailingList::chkAttachment_Click);
    connect(cmdBrowse, &QPushButton::clicked, this,
            &frmSelectMessageOrMailingList::cmdBrowse_Click);
    connect(buttons.ok, &QPushButton::clicked, this, &frmSelectMessageOrMailingList::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmSelectMessageOrMailingList::reject);
}

void frmSelectMessageOrMailingList::setAction(const clsActionPtr &action)
{
    m_action = action;
    // A null action leaves the list and the controls as they were built.
    if (!m_action)
        return;
    PopulateCombo();
    // An action code with no source keeps the placeholder title and label and hides all extras.
    const ActionTargets::PickerKind kind = ActionTargets::KindOf(m_action->Action);
    if (kind.source == ActionTargets::Source::None)
        return;
    setWindowTitle(kind.caption);
    lblMessageOrMailingList->setText(kind.label);
    if (kind.attachment) {
        chkAttachment->show();
        txtAttachment->show();
        cmdBrowse->show();
        // The attachment part of File1 fills the field. The box is ticked, and the field and
        // Browse are enabled, only when there is one.
        const QString attachment = ActionTargets::AttachmentOf(m_action->File1);
        txtAttachment->setText(attachment);
        chkAttachment->setChecked(!attachment.isEmpty());
        enableAttachment(!attachment.isEmpty());
    } else if (kind.keepOriginal) {
        // For keep-original kinds the same check box is reused with new text and carries a flag
        // instead of an attachment.
        chkAttachment->setText(QStringLiteral("Do not modify original message"));
        chkAttachment->show();
        // Only a File2 of "1" (compared case-insensitively) ticks the box; any other value leaves
        // it clear.
        chkAttachment->setChecked(m_action->File2.compare(QLatin1String("1"), Qt::CaseInsensitive)
                                  == 0);
    }
}

void frmSelectMessageOrMailingList::PopulateCombo()
{
    // The list is cleared first so that a second setAction does not append a second copy, and so
    // that an unknown kind or a missing catalog leaves it empty.
    cboFileName->clear();
    const ActionTargets::PickerKind kind = ActionTargets::KindOf(m_action->Action);
    if (kind.source == ActionTargets::Source::None || !m_catalog)
        return;
    const bool drafts = kind.source == ActionTargets::Source::Drafts;
    const auto entries = drafts ? ActionTargets::Drafts(*m_catalog)
                                : ActionTargets::MailingLists(*m_catalog, m_action->Action);
    // A failed read leaves the list empty with no message, unlike the two-list dialog.
    if (!entries)
        return;
    // For drafts, OK stores File1 through MessageFileSpec together with the attachment, so the
    // entry to preselect is recovered with GetActionMessageFile. Mailing lists match File1 as
    // stored.
    const QString match =
        drafts ? ActionMessageFile::GetActionMessageFile(m_action->File1) : m_action->File1;
    ActionTargets::Fill(cboFileName, *entries, match);
}

void frmSelectMessageOrMailingList::enableAttachment(bool enabled)
{
    modUtility::SetControlEnabled(txtAttachment, enabled);
    cmdBrowse->setEnabled(enabled);
}

void frmSelectMessageOrMailingList::chkAttachment_Click()
{
    // For keep-original kinds the tick is only a flag read at OK, so clicking it enables or
    // disables nothing.
    if (m_action && ActionTargets::KindOf(m_action->Action).attachment)
        enableAttachment(chkAttachment->isChecked());
}

void frmSelectMessageOrMailingList::cmdBrowse_Click()
{
    // The field takes whatever GetFileName returns, filtered by ActionTargets::AttachmentFilter.
    txtAttachment->setText(clsFileController().GetFileName(0, ActionTargets::AttachmentFilter));
}

void frmSelectMessageOrMailingList::cmdOK_Click()
{
    const QString chosen = ActionTargets::Chosen(cboFileName);
    // An empty choice closes the dialog as cancelled and leaves the action unchanged.
    if (chosen.isEmpty() || !m_action) {
        reject();
        return;
    }
    const ActionTargets::PickerKind kind = ActionTargets::KindOf(m_action->Action);
    // Attachment kinds store the chosen draft, whether the box is ticked and the typed path as one
    // File1 value built by MessageFileSpec. Every other kind stores the entry as chosen.
    if (kind.attachment)
        m_action->File1 = ActionTargets::MessageFileSpec(chosen, chkAttachment->isChecked(),
                                                         txtAttachment->text());
    else
        m_action->File1 = chosen;
    if (kind.keepOriginal)
        m_action->File2 = chkAttachment->isChecked() ? QStringLiteral("1") : QString();
    confirm();
}
