/*
 * Builds a three-tab picker for an outside database: the kind of source, the connection details
 * and the table. Each control passes its edits to m_form as soon as they happen: the kind row,
 * each connection box through a pointer to its state member, the logon choice and the table. Every
 * tab change asks m_form for a TabView, which decides Next's state, which connection pane shows,
 * the server caption, whether Windows logon is allowed and whether tables are cleared or listed.
 * OK asks m_form for the connection text or for a refusal naming the tab and control to return to;
 * Cancel and reject set Cancelled.
 */
#include "frmSelectDataBase.h"

#include "LogFiles.h"
#include "UserDialogs.h"
#include "clsFileController.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the caption the control's buddy, so a mnemonic in the caption moves focus to that control.
QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    caption->setBuddy(buddy);
    return caption;
}

} // namespace

frmSelectDataBase::frmSelectDataBase(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelectDataBase"));
    setWindowTitle(SelectDataBaseForm::Caption);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(makeKindTab(), QStringLiteral("ODBC"));
    SSTab1->addTab(makeConnectionTab(), QStringLiteral("Connection"));
    SSTab1->addTab(makeTableTab(), QStringLiteral("Table"));

    const auto button = [this](const char *name, const QString &caption) {
        auto *push = new QPushButton(caption, this);
        push->setObjectName(QLatin1String(name));
        push->setAutoDefault(false);
        return push;
    };
    cmdNext = button("cmdNext", QStringLiteral("&Next >>"));
    cmdOK = button("cmdOK", QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"));
    connect(cmdNext, &QPushButton::clicked, this, &frmSelectDataBase::cmdNext_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectDataBase::cmdOK_Click);
    // Cancel goes through the reject override so that Cancelled is set.
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectDataBase::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab signal is connected before Form_Load, so Form_Load's tab change reaches
    // SSTab1_Click, but only if it actually changes the index.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmSelectDataBase::SSTab1_Click);
    Form_Load();
    adjustSize();
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

frmSelectDataBase::~frmSelectDataBase() = default;

std::optional<QString> frmSelectDataBase::Choose(QWidget *owner)
{
    frmSelectDataBase picker(owner);
    picker.exec();
    // A picker closed by Cancel, Escape or the close box yields nullopt; otherwise the connection
    // text from OK.
    if (picker.Cancelled())
        return std::nullopt;
    return picker.DataBaseString();
}

QWidget *frmSelectDataBase::makeKindTab()
{
    auto *page = new QWidget;
    lstDBMS = new QListWidget(page);
    lstDBMS->setObjectName(QStringLiteral("lstDBMS"));
    Label1 = label(QStringLiteral("Select a database source you want to connect to and click the "
                                  "'Next' button:"),
                   lstDBMS, page);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    connect(lstDBMS, &QListWidget::currentRowChanged, this,
            [this](int row) { m_form.setKind(row); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Label1);
    layout->addWidget(lstDBMS);
    return page;
}

QLineEdit *frmSelectDataBase::makeTextBox(const char *name, QWidget *parent,
                                          QString SelectDataBaseState::*entry, bool password)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (password)
        box->setEchoMode(QLineEdit::Password);
    connect(box, &QLineEdit::textChanged, this,
            [this, entry](const QString &text) { m_form.setConnectionEntry(entry, text); });
    return box;
}

QWidget *frmSelectDataBase::makeConnectionTab()
{
    auto *page = new QWidget;
    fraAccess = makeAccessPane(page);
    fraSQLServer = makeSqlServerPane(page);
    // Both panes sit on the same page; Access shows first, and SSTab1_Click swaps them when the
    // Connection tab opens.
    fraSQLServer->hide();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraAccess);
    layout->addWidget(fraSQLServer);
    layout->addStretch();
    return page;
}

QGroupBox *frmSelectDataBase::makeAccessPane(QWidget *parent)
{
    auto *pane =
        new QGroupBox(QStringLiteral("Specify the following to connect to Access data:"), parent);
    pane->setObjectName(QStringLiteral("fraAccess"));
    txtAccessDatabase =
        makeTextBox("txtAccessDatabase", pane, &SelectDataBaseState::accessDatabase);
    txtAccessDatabase->setMinimumWidth(300);
    cmdBrowse = new QToolButton(pane);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdBrowse->setToolTip(QStringLiteral("Browse for the database file"));
    cmdBrowse->setAccessibleName(QStringLiteral("Browse"));
    connect(cmdBrowse, &QToolButton::clicked, this, &frmSelectDataBase::cmdBrowse_Click);
    txtAccessUN = makeTextBox("txtAccessUN", pane, &SelectDataBaseState::accessUser);
    txtAccessPW = makeTextBox("txtAccessPW", pane, &SelectDataBaseState::accessPassword, true);

    auto *grid = new QGridLayout(pane);
    grid->addWidget(
        label(QStringLiteral("1:Select or enter a database name:"), txtAccessDatabase, pane), 0, 0,
        1, 3);
    grid->addWidget(txtAccessDatabase, 1, 0, 1, 2);
    grid->addWidget(cmdBrowse, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("2: Enter information to log on to the database:"), pane), 2, 0,
        1, 3);
    grid->addWidget(label(QStringLiteral("User name:"), txtAccessUN, pane), 3, 0);
    grid->addWidget(txtAccessUN, 3, 1);
    grid->addWidget(label(QStringLiteral("Password:"), txtAccessPW, pane), 4, 0);
    grid->addWidget(txtAccessPW, 4, 1);
    grid->setColumnStretch(1, 1);
    return pane;
}

QGroupBox *frmSelectDataBase::makeSqlServerPane(QWidget *parent)
{
    auto *pane = new QGroupBox(
        QStringLiteral("Specify the following to connect to SQL Server data:"), parent);
    pane->setObjectName(QStringLiteral("fraSQLServer"));
    txtServer = makeTextBox("txtServer", pane, &SelectDataBaseState::server);
    lblServerName = label(QStringLiteral("1. Enter a server name:"), txtServer, pane);
    lblServerName->setObjectName(QStringLiteral("lblServerName"));

    auto *logon = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("Use Windows NT Integrated security"),
                                QStringLiteral("Use a specific user name and password:")};
    for (int index = 0; index < 2; ++index) {
        OptLogon[index] = new QRadioButton(captions[index], pane);
        OptLogon[index]->setObjectName(QStringLiteral("OptLogon_%1").arg(index));
        // The button ids equal the array indices, so idClicked hands OptLogon_Click 0 for Windows
        // security and 1 for a user name and password.
        logon->addButton(OptLogon[index], index);
    }
    // A specific user name and password is the starting choice; the boxes for them start enabled.
    OptLogon[1]->setChecked(true);
    // idClicked fires only on user clicks, so SSTab1_Click updates the boxes itself when it checks
    // a button in code.
    connect(logon, &QButtonGroup::idClicked, this, &frmSelectDataBase::OptLogon_Click);

    txtUserName = makeTextBox("txtUserName", pane, &SelectDataBaseState::userName);
    txtPassword = makeTextBox("txtPassword", pane, &SelectDataBaseState::password, true);
    txtDatabase = makeTextBox("txtDatabase", pane, &SelectDataBaseState::database);

    auto *grid = new QGridLayout(pane);
    grid->addWidget(lblServerName, 0, 0, 1, 3);
    grid->addWidget(txtServer, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("2. Enter information to log on to server:"), pane),
                    2, 0, 1, 3);
    grid->addWidget(OptLogon[0], 3, 0, 1, 3);
    grid->addWidget(OptLogon[1], 4, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("User name:"), txtUserName, pane), 5, 1);
    grid->addWidget(txtUserName, 5, 2);
    grid->addWidget(label(QStringLiteral("Password:"), txtPassword, pane), 6, 1);
    grid->addWidget(txtPassword, 6, 2);
    grid->addWidget(
        label(QStringLiteral("3. Enter the database on the server:"), txtDatabase, pane), 7, 0, 1,
        3);
    grid->addWidget(txtDatabase, 8, 0, 1, 3);
    // A blank first column of at least 20 pixels sets the user name and password rows in beneath
    // the second logon option.
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnStretch(2, 1);
    return pane;
}

QWidget *frmSelectDataBase::makeTableTab()
{
    auto *page = new QWidget;
    cboTable = new QComboBox(page);
    cboTable->setObjectName(QStringLiteral("cboTable"));
    // The table can only be picked from the listed names.
    cboTable->setEditable(false);
    Label12 =
        label(QStringLiteral("Select or enter a table name in your database:"), cboTable, page);
    Label12->setObjectName(QStringLiteral("Label12"));
    // Any change of the current text, by the user or from clearing or refilling the list, reaches
    // m_form.
    connect(cboTable, &QComboBox::currentTextChanged, this,
            [this](const QString &table) { m_form.setTable(table); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Label12);
    layout->addWidget(cboTable);
    layout->addStretch();
    return page;
}

void frmSelectDataBase::Form_Load()
{
    lstDBMS->clear();
    lstDBMS->addItems(SelectDataBaseForm::KindEntries());
    // Preselecting the Access row fires currentRowChanged, which tells m_form the starting kind.
    lstDBMS->setCurrentRow(SelectDataBaseState::Access);
    SSTab1->setCurrentIndex(SelectDataBaseForm::OdbcTab);
    cmdNext->setEnabled(true);
}

void frmSelectDataBase::OptLogon_Click(int index)
{
    m_form.setLogon(index);
    // The user name and password boxes are usable only for option 1.
    txtUserName->setEnabled(index == 1);
    txtPassword->setEnabled(index == 1);
}

void frmSelectDataBase::cmdNext_Click()
{
    // Moves one tab forward and stops at the table tab; the tab change then runs SSTab1_Click.
    if (SSTab1->currentIndex() != SelectDataBaseForm::TableTab)
        SSTab1->setCurrentIndex(SSTab1->currentIndex() + 1);
}

void frmSelectDataBase::SSTab1_Click(int tab)
{
    const SelectDataBaseForm::TabView view = m_form.SSTab1_Click(tab);
    cmdNext->setEnabled(view.nextEnabled);
    // Pane visibility is settled only when the Connection tab opens; exactly one of the two panes
    // shows.
    if (tab == SelectDataBaseForm::ConnectionTab) {
        fraAccess->setVisible(view.accessPane);
        fraSQLServer->setVisible(!view.accessPane);
    }
    // An empty label in the view leaves the current caption in place.
    if (!view.serverLabel.isEmpty())
        lblServerName->setText(view.serverLabel);
    OptLogon[0]->setEnabled(view.windowsLogonEnabled);
    // When m_form's state says option 1 but the button isn't checked, this checks it and enables
    // its boxes, since setChecked raises no click. A state of 0 is never pushed back to the
    // buttons.
    if (m_form.state().logon == 1 && !OptLogon[1]->isChecked()) {
        OptLogon[1]->setChecked(true);
        txtUserName->setEnabled(true);
        txtPassword->setEnabled(true);
    }
    // Clearing and listing are separate, so the old tables can be dropped without a new listing.
    if (view.clearTables)
        cboTable->clear();
    if (view.listing)
        showListing(*view.listing);
}

void frmSelectDataBase::showListing(const SelectDataBaseForm::Listing &listing)
{
    cboTable->clear();
    // Any tables that were found are shown even when the listing also carries an error.
    cboTable->addItems(listing.tables);
    if (listing.error.isEmpty())
        return;
    const QString connection = m_form.ConnectionText();
    // A failure is reported to the user and written to the error log, both with the connection
    // text appended.
    UserDialogs::message(this, QMessageBox::Information, windowTitle(),
                         QStringLiteral("Connection to Database Failed: ") + listing.error
                             + QStringLiteral("\r\n") + connection);
    modUtility::WriteErrorLog(QStringLiteral("frmSelectDataBase_PopulateTable error: ")
                              + listing.error + QStringLiteral("\r\n") + connection);
}

void frmSelectDataBase::cmdBrowse_Click()
{
    clsFileController files;
    // Mode 0 with a filter in pipe-separated pairs of description and pattern, which
    // clsFileController takes.
    txtAccessDatabase->setText(
        files.GetFileName(0, QStringLiteral("Text File (*.mdb)|*.mdb|All File (*.*)|*.*")));
}

// Maps the control named by m_form to its widget, so a refusal can move focus there; a value not
// listed gives nullptr.
QWidget *frmSelectDataBase::control(SelectDataBaseForm::Control control) const
{
    using Control = SelectDataBaseForm::Control;
    switch (control) {
    case Control::txtAccessDatabase:
        return txtAccessDatabase;
    case Control::txtAccessUN:
        return txtAccessUN;
    case Control::txtAccessPW:
        return txtAccessPW;
    case Control::txtServer:
        return txtServer;
    case Control::txtUserName:
        return txtUserName;
    case Control::txtPassword:
        return txtPassword;
    case Control::txtDatabase:
        return txtDatabase;
    case Control::cboTable:
        return cboTable;
    }
    return nullptr;
}

void frmSelectDataBase::cmdOK_Click()
{
    const auto outcome = m_form.cmdOK_Click();
    if (const auto *refusal = std::get_if<SelectDataBaseForm::Refusal>(&outcome)) {
        // A refusal drops any earlier connection text, shows the message, opens the tab it names
        // and focuses its control; the dialog stays open.
        m_dataBaseString.clear();
        UserDialogs::message(this, QMessageBox::Information, windowTitle(), refusal->message);
        SSTab1->setCurrentIndex(refusal->tab);
        control(refusal->focus)->setFocus();
        return;
    }
    // The accepted connection text is kept for DataBaseString and Choose.
    m_dataBaseString = std::get<QString>(outcome);
    m_cancelled = false;
    accept();
}

void frmSelectDataBase::reject()
{
    // Cancel, Escape and the close box alike: the members stay readable.
    m_cancelled = true;
    // QDialog::reject ends exec with Rejected and hides the window.
    QDialog::reject();
}
