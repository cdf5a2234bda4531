#pragma once

#include "clsMail.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Options": the modal dialog of a campaign's recipient filter and BCC
// mode. The caller sets MailObject, calls Prepare with its field combo,
// shows it, reads Cancelled and deletes it; OK writes into the campaign
// object only (nothing is stored), OK, Cancel and the close box only hide it.
class frmOption : public QDialog
{
    Q_OBJECT

public:
    explicit frmOption(QWidget *parent = nullptr);

    clsMailPtr MailObject() const { return m_mail; }
    // Also keeps the campaign's filter as it is now.
    void setMailObject(const clsMailPtr &mail);
    // Fills the dialog from the campaign and the items of cbo (the list's
    // fields, each in brackets); cbo is left unchanged.
    void Prepare(const QComboBox *cbo);
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    void cmdOK_Click();
    void reject() override;

    QCheckBox *chkApplyFilter = nullptr;
    QLabel *lblcolumn = nullptr;
    QComboBox *cboColumnName = nullptr;
    QLabel *lblValue = nullptr;
    QLineEdit *txtValue = nullptr;
    QCheckBox *chkBCC = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtDisplyAddr = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void EnableFilterControls();

    clsMailPtr m_mail;
    QString m_keptFilter;
    bool m_cancelled = true;
};
