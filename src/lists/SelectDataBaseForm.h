#pragma once

#include "DatabaseListLocation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// What the database picker's controls hold.
struct SelectDataBaseState
{
    // lstDBMS's entries, by index.
    enum Kind { Access = 0, SqlServer = 1, Odbc = 2 };

    int kind = Access;
    // The Access pane.
    QString accessDatabase; // txtAccessDatabase
    QString accessUser;     // txtAccessUN
    QString accessPassword; // txtAccessPW
    // The SQL Server pane (also the ODBC kind's).
    QString server;   // txtServer: a server, or the data source name
    int logon = 1;    // OptLogon: 0 Windows logon, 1 a specific user
    QString userName; // txtUserName
    QString password; // txtPassword
    QString database; // txtDatabase
    // cboTable's choice.
    QString table;
};

// The database picker's work, without its widgets: which pane and options
// each tab shows, when the table list is read again, the checks of OK in
// their order and the location OK builds. It keeps the picker's state; the
// window passes every change of a control on to it.
class SelectDataBaseForm
{
public:
    static inline const QString Caption = QStringLiteral("Select Database");
    enum Tab { OdbcTab = 0, ConnectionTab = 1, TableTab = 2 };
    // The controls a refusal gives the focus to.
    enum class Control {
        txtAccessDatabase,
        txtAccessUN,
        txtAccessPW,
        txtServer,
        txtUserName,
        txtPassword,
        txtDatabase,
        cboTable,
    };

    // lstDBMS's entries in index order.
    static QStringList KindEntries();
    // The kind word a location stores for lstDBMS's index.
    static QString KindWord(int kind);

    // A table list read from a database: the tables first, then the views,
    // as the driver gives them; the error text when the connection or the
    // listing failed (what was read before it stays).
    struct Listing
    {
        QStringList tables;
        QString error;
    };
    // Reads the table list over a connection made from the location's kind
    // and fields (the table left empty). The default connects through
    // OutsideDatabase; tests may count or replace it.
    using Lister = std::function<Listing(const DatabaseListLocation &connection)>;
    static Listing ListTables(const DatabaseListLocation &connection);

    // What the window shows after a tab was entered.
    struct TabView
    {
        bool nextEnabled = true;
        bool accessPane = true;          // fraAccess rather than fraSQLServer
        QString serverLabel;             // lblServerName; empty leaves it
        bool windowsLogonEnabled = true; // OptLogon 0
        // The table list: emptied, or read anew (nothing when it is kept).
        bool clearTables = false;
        std::optional<Listing> listing;
    };

    // A refused OK: the message, the tab to show and the box to focus.
    struct Refusal
    {
        QString message;
        Tab tab = ConnectionTab;
        Control focus = Control::txtAccessDatabase;
    };

    SelectDataBaseForm();

    const SelectDataBaseState &state() const { return m_state; }
    void setLister(Lister lister) { m_lister = std::move(lister); }

    // The user chose another kind; the table list stays as it is.
    void setKind(int kind) { m_state.kind = kind; }
    // A connection entry changed: the next Table tab reads the tables again.
    void setConnectionEntry(QString SelectDataBaseState::*entry, const QString &text);
    // A click on an OptLogon option.
    void setLogon(int index);
    void setTable(const QString &table) { m_state.table = table; }
    bool connectionChanged() const { return m_bConnectionChanged; }

    // A tab was entered (also when code chose it).
    TabView SSTab1_Click(int tab);
    // Reads the table list when a connection entry changed since the last
    // listing and the entries are complete; nothing otherwise.
    std::optional<Listing> PopulateTable();
    // The connection as the failure message shows it, password masked.
    QString ConnectionText() const;

    // The checks of OK in their order; nothing when the entries are complete.
    std::optional<Refusal> ValidForm() const;
    // OK: the location, or why it was refused.
    std::variant<QString, Refusal> cmdOK_Click() const;

private:
    bool isAccess() const { return m_state.kind == SelectDataBaseState::Access; }
    // The connection the boxes name, the table empty.
    DatabaseListLocation Connection() const;
    // The location OK stores.
    DatabaseListLocation Location() const;
    Control FocusFor(const QString &field) const;

    SelectDataBaseState m_state;
    bool m_bConnectionChanged = false;
    Lister m_lister = &SelectDataBaseForm::ListTables;
};
