/*
 * Builds a fixed-size options dialog for one campaign, with a filter group (apply box,
 * mailing-list field, value) and a BCC group (BCC box, display address). Call setMailObject first,
 * then Prepare. Prepare fills the controls from the state CampaignFilterOptions::Prepare derives,
 * and OK gathers the controls back into a state for CampaignFilterOptions::Ok to check.
 * m_cancelled records how the dialog ended: false only after OK passed the checks, true after any
 * reject.
 */
#include "frmOption.h"

#include "CampaignFilterOptions.h"
#include "DialogParts.h"
#include "UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmOption::frmOption(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(DialogParts::FixedDialogFlags);

    auto *filterFrame = new QGroupBox(QStringLiteral("Filter"), this);
    chkApplyFilter = new QCheckBox(
        QStringLiteral("Send message only if follow condition is applied:"), filterFrame);
    chkApplyFilter->setObjectName(QStringLiteral("chkApplyFilter"));
    cboColumnName = new QComboBox(filterFrame);
    cboColumnName->setObjectName(QStringLiteral("cboColumnName"));
    cboColumnName->setEditable(false);
    lblcolumn = DialogParts::buddyLabel(QStringLiteral("If mailing list field:"), cboColumnName,
                                        filterFrame, "lblcolumn");
    txtValue = new QLineEdit(filterFrame);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    lblValue =
        DialogParts::buddyLabel(QStringLiteral("Equals:"), txtValue, filterFrame, "lblValue");
    auto *filterFields = new QFormLayout;
    filterFields->addRow(lblcolumn, cboColumnName);
    filterFields->addRow(lblValue, txtValue);
    auto *filterLayout = new QVBoxLayout(filterFrame);
    filterLayout->addWidget(chkApplyFilter);
    filterLayout->addLayout(filterFields);

    auto *bccFrame = new QGroupBox(QStringLiteral("BCC"), this);
    chkBCC = new QCheckBox(QStringLiteral("Send message in BCC mode"), bccFrame);
    chkBCC->setObjectName(QStringLiteral("chkBCC"));
    txtDisplyAddr = new QLineEdit(bccFrame);
    txtDisplyAddr->setObjectName(QStringLiteral("txtDisplyAddr"));
    txtDisplyAddr->setMinimumWidth(240);
    // Starts disabled; the toggled connection below enables it whenever chkBCC is ticked.
    txtDisplyAddr->setEnabled(false);
    Label1 = DialogParts::buddyLabel(QStringLiteral("Display address in 'To' field:"),
                                     txtDisplyAddr, bccFrame, "Label1");
    Label2 = new QLabel(
        QStringLiteral("NOTE: if you choose this option, the message can not be personalized."),
        bccFrame);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto *bccFields = new QFormLayout;
    bccFields->addRow(Label1, txtDisplyAddr);
    auto *bccLayout = new QVBoxLayout(bccFrame);
    bccLayout->addWidget(chkBCC);
    bccLayout->addLayout(bccFields);
    bccLayout->addWidget(Label2);

    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterFrame);
    layout->addWidget(bccFrame);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(chkApplyFilter, &QCheckBox::toggled, this, &frmOption::EnableFilterControls);
    connect(chkBCC, &QCheckBox::toggled, txtDisplyAddr, &QLineEdit::setEnabled);
    connect(cmdOK, &QPushButton::clicked, this, &frmOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOption::reject);
    // toggled fires only on a change, so this call makes the value and field controls start
    // disabled while the box is unticked.
    EnableFilterControls();
}

void frmOption::setMailObject(const clsMailPtr &mail)
{
    m_mail = mail;
    // Keeps the filter the mail had when it was attached, for Prepare to use; a null mail keeps an
    // empty filter.
    m_keptFilter = mail ? mail->Filter : QString();
}

void frmOption::Prepare(const QComboBox *cbo)
{
    // With no mail attached, the controls are left as the constructor built them.
    if (!m_mail)
        return;
    QStringList fields;
    // A null combo is allowed and gives an empty field list.
    for (int i = 0; cbo && i < cbo->count(); ++i)
        fields << cbo->itemText(i);
    const CampaignFilterOptions::State state =
        CampaignFilterOptions::Prepare(*m_mail, m_keptFilter, fields);

    chkBCC->setChecked(state.BCC);
    // setChecked emits toggled only when the checked state changes, so the address box is enabled
    // directly to match state.BCC.
    txtDisplyAddr->setEnabled(state.BCC);
    txtDisplyAddr->setText(state.DisplayAddr);
    cboColumnName->clear();
    cboColumnName->addItems(state.Fields);
    cboColumnName->setCurrentIndex(state.FieldIndex);
    txtValue->setText(state.Value);
    chkApplyFilter->setChecked(state.ApplyFilter);
    chkApplyFilter->setEnabled(state.ApplyFilterEnabled);
    // The same applies to the filter controls: setChecked may not have emitted toggled, so their
    // enabled state is set here.
    EnableFilterControls();
}

void frmOption::EnableFilterControls()
{
    const bool on = chkApplyFilter->isChecked();
    cboColumnName->setEnabled(on);
    txtValue->setEnabled(on);
}

void frmOption::cmdOK_Click()
{
    // With no mail, OK does nothing and the dialog stays open.
    if (!m_mail)
        return;
    CampaignFilterOptions::State state;
    state.BCC = chkBCC->isChecked();
    state.DisplayAddr = txtDisplyAddr->text();
    state.ApplyFilter = chkApplyFilter->isChecked();
    // The field list is the one Prepare put in the combo, so FieldIndex indexes the same list it
    // was chosen from.
    for (int i = 0; i < cboColumnName->count(); ++i)
        state.Fields << cboColumnName->itemText(i);
    state.FieldIndex = cboColumnName->currentIndex();
    state.Value = txtValue->text();

    // Ok returns a refusal when a check fails. The user then sees its text, focus moves to the
    // control it names, and the dialog stays open with m_cancelled unchanged.
    if (const auto refusal = CampaignFilterOptions::Ok(state, *m_mail)) {
        UserDialogs::message(this, QMessageBox::Information, windowTitle(), refusal->text);
        switch (refusal->focus) {
        case CampaignFilterOptions::Focus::txtDisplyAddr:
            txtDisplyAddr->setFocus();
            break;
        case CampaignFilterOptions::Focus::cboColumnName:
            cboColumnName->setFocus();
            break;
        case CampaignFilterOptions::Focus::txtValue:
            txtValue->setFocus();
            break;
        }
        return;
    }
    m_cancelled = false;
    accept();
}

void frmOption::reject()
{
    // Cancel comes here, and so does QDialog's Escape key handling, so every reject marks the
    // dialog cancelled.
    m_cancelled = true;
    QDialog::reject();
}
