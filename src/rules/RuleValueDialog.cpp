/*
 * Tracks the Cancelled flag: reject sets it and hides, confirm clears it and accepts.
 */
#include "RuleValueDialog.h"

#include "DialogParts.h"

RuleValueDialog::RuleValueDialog(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{}

void RuleValueDialog::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void RuleValueDialog::confirm()
{
    m_cancelled = false;
    QDialog::accept();
}
