#pragma once

#include "SelectAddressForm.h"

#include <QDialog>
#include <QSharedPointer>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class clsCatalog;

// "Select Mailing List": where a campaign's recipients or a list file come
// from, as one location text: a catalog list's location, a list file, a
// table of an outside database or an Outlook folder.
//
// Callers go through Choose:
//
//     if (const auto location = frmSelectAddress::Choose(this, catalog, true))
//         box->setText(location->trimmed());
//
// A caller that keeps its own instance sets Catalog (and FileOnly, Action)
// before showing it. OK, Cancel and the close box only hide the window, so
// its members can be read afterwards. Its rules are SelectAddressForm's.
class frmSelectAddress : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectAddress(QWidget *parent = nullptr);
    ~frmSelectAddress() override;

    // Shows a new picker modally over owner: the chosen location as it was
    // chosen (not trimmed), or nothing when the user cancelled. fileOnly
    // leaves out the Outlook option; an action other than 0 asks for a file
    // to save to, which need not exist.
    static std::optional<QString> Choose(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                         bool fileOnly, qint16 action = 0);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    void setFileOnly(bool fileOnly) { m_fileOnly = fileOnly; }
    qint16 Action() const { return m_form.state().action; }
    void setAction(qint16 action) { m_form.state().action = action; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    // The chosen location after OK; empty before.
    QString MailingList() const { return m_mailingList; }
    QString MailingListLocation() const { return m_mailingListLocation; }
    void setMailingListLocation(const QString &location) { m_mailingListLocation = location; }

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdBrowse_Click();
    void cmdDB_Click();
    void cmdSelect_Click();

    // Esc is Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void LoadMailingLists();
    void EnableSourceControls();
    void SetColumnWidths();
    void SetDatabase(const QString &location);
    void lvwMailingList_MouseMove();

    SelectAddressForm m_form;
    QSharedPointer<clsCatalog> m_catalog;
    bool m_fileOnly = false;
    bool m_loaded = false;
    bool m_cancelled = true;
    QString m_mailingList;
    QString m_mailingListLocation;

    std::array<QRadioButton *, SelectAddressForm::OptionCount> optSelectMailingList{};
    QTreeWidget *lvwMailingList = nullptr;
    QLineEdit *txtFileLocation = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLineEdit *txtDatabase = nullptr;
    QPushButton *cmdDB = nullptr;
    QLineEdit *txtOutlook = nullptr;
    QPushButton *cmdSelect = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
