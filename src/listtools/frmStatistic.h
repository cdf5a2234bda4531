/*
 * Dialog showing the valid, invalid and unconfirmed totals of a finished run. Each setter only
 * stores its count in a field, and frmValidator calls all three setters each time before it opens
 * the dialog.
 */
#pragma once

#include <QDialog>

class QLabel;

// "Validation Statistics": the totals of a finished run.
class frmStatistic final : public QDialog
{
    Q_OBJECT

public:
    explicit frmStatistic(QWidget *parent = nullptr);

    void setValidAddress(qint32 value) { m_valid = value; }
    void setInValidAddress(qint32 value) { m_invalid = value; }
    void setUnConfirm(qint32 value) { m_unconfirm = value; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *lblValidAddress = nullptr;
    QLabel *lblInValidAddress = nullptr;
    QLabel *lblUnConfirm = nullptr;
    qint32 m_valid = 0;
    qint32 m_invalid = 0;
    qint32 m_unconfirm = 0;
};
