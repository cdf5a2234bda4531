#pragma once

#include "SelectDataBaseForm.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// "Select Database": picks a table of an outside database (an Access file,
// a SQL Server database or an ODBC data source) and builds its location,
// the DatabaseListLocation that lists and campaigns store.
//
// Callers (the list wizard's save page, the recipient-source picker):
//
//     frmSelectDataBase picker(this);
//     picker.exec();
//     if (!picker.Cancelled())
//         box->setText(picker.DataBaseString());
//
// or in one call: `if (auto location = frmSelectDataBase::Choose(this)) ...`.
// OK, Cancel and the close box only hide the window, so its members can be
// read afterwards. Its rules are SelectDataBaseForm's.
class frmSelectDataBase : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectDataBase(QWidget *parent = nullptr);
    ~frmSelectDataBase() override;

    // Shows a new picker modally over owner: the location built, or nothing
    // when the user cancelled.
    static std::optional<QString> Choose(QWidget *owner);

    // True after Cancel or the close box, false after a successful OK.
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    // The location built by the last OK; empty before it and after an OK
    // whose checks failed.
    QString DataBaseString() const { return m_dataBaseString; }

    SelectDataBaseForm &form() { return m_form; }

    void cmdOK_Click();
    void cmdNext_Click();
    void cmdBrowse_Click();

protected:
    void reject() override;

private:
    QWidget *makeKindTab();
    QWidget *makeConnectionTab();
    QGroupBox *makeAccessPane(QWidget *parent);
    QGroupBox *makeSqlServerPane(QWidget *parent);
    QWidget *makeTableTab();
    QLineEdit *makeTextBox(const char *name, QWidget *parent, QString SelectDataBaseState::*entry,
                           bool password = false);
    QWidget *control(SelectDataBaseForm::Control control) const;

    void Form_Load();
    void SSTab1_Click(int tab);
    void OptLogon_Click(int index);
    void showListing(const SelectDataBaseForm::Listing &listing);

    SelectDataBaseForm m_form;
    bool m_cancelled = true;
    QString m_dataBaseString;

    QTabWidget *SSTab1 = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *lstDBMS = nullptr;
    QGroupBox *fraAccess = nullptr;
    QLineEdit *txtAccessDatabase = nullptr;
    QToolButton *cmdBrowse = nullptr;
    QLineEdit *txtAccessUN = nullptr;
    QLineEdit *txtAccessPW = nullptr;
    QGroupBox *fraSQLServer = nullptr;
    QLabel *lblServerName = nullptr;
    QLineEdit *txtServer = nullptr;
    QRadioButton *OptLogon[2] = {};
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QLineEdit *txtDatabase = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *cboTable = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
