/*
 * Holds the database picker's logic without its widgets: the kinds it offers, the connection and
 * table location built from its state, the view of each tab, and the checks of OK. Each edit of a
 * connection entry or of the logon goes through a setter that marks the connection changed.
 * PopulateTable lists tables only while that mark is set, so switching tabs without edits keeps
 * the current list. Connection builds from either the Access fields or the server fields; Location
 * adds the table, and cmdOK_Click checks the form and the location before returning its text.
 */
#include "SelectDataBaseForm.h"

#include "LocationMasking.h"
#include "OutsideDatabase.h"
#include "RecipientSources.h"

#include <QFileInfo>

namespace {

// An empty path is refused before QFileInfo is consulted.
bool isExistingFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QStringList SelectDataBaseForm::KindEntries()
{
    return {QStringLiteral("MS Access"), QStringLiteral("MS SQL Server 7.0 or later"),
            QStringLiteral("MS SQL Server 6.5")};
}

// Any kind other than Access or SqlServer maps to the ODBC word.
QString SelectDataBaseForm::KindWord(int kind)
{
    switch (kind) {
    case SelectDataBaseState::Access:
        return modUtility::KindAccess;
    case SelectDataBaseState::SqlServer:
        return modUtility::KindSqlServer;
    default:
        return modUtility::KindOdbc;
    }
}

SelectDataBaseForm::Listing SelectDataBaseForm::ListTables(const DatabaseListLocation &connection)
{
    Listing listing;
    OutsideDatabase outside;
    if (!outside.open(connection.kind, connection.server, connection.database, connection.user,
                      connection.password)) {
        listing.error = outside.errorText();
        return listing;
    }
    // Views are appended after the tables, so either can be chosen as the list's table.
    listing.tables = outside.database().tables(QSql::Tables);
    listing.tables += outside.database().tables(QSql::Views);
    return listing;
}

SelectDataBaseForm::SelectDataBaseForm() = default;

// Takes a pointer to the state member to set, so one setter serves every connection text box. Each
// call marks the connection changed, even when the text is the same.
void SelectDataBaseForm::setConnectionEntry(QString SelectDataBaseState::*entry,
                                            const QString &text)
{
    m_state.*entry = text;
    m_bConnectionChanged = true;
}

void SelectDataBaseForm::setLogon(int index)
{
    m_state.logon = index;
    m_bConnectionChanged = true;
}

DatabaseListLocation SelectDataBaseForm::Connection() const
{
    DatabaseListLocation connection;
    connection.kind = KindWord(m_state.kind);
    // An Access connection carries the database file in the server slot and leaves the database
    // empty.
    if (isAccess()) {
        connection.server = m_state.accessDatabase;
        connection.user = m_state.accessUser;
        connection.password = m_state.accessPassword;
        return connection;
    }
    connection.server = m_state.server;
    connection.database = m_state.database;
    // The user and password are sent only with logon 1; with any other logon they stay empty.
    if (m_state.logon == 1) {
        connection.user = m_state.userName;
        connection.password = m_state.password;
    }
    return connection;
}

DatabaseListLocation SelectDataBaseForm::Location() const
{
    DatabaseListLocation location = Connection();
    location.table = m_state.table;
    return location;
}

QString SelectDataBaseForm::ConnectionText() const
{
    const DatabaseListLocation connection = Connection();
    // The password is masked, so this text is for display only.
    return modUtility::MaskPasswords(
        modUtility::ConnectionStringForKind(connection.kind, connection.server, connection.database,
                                            connection.user, connection.password));
}

SelectDataBaseForm::TabView SelectDataBaseForm::SSTab1_Click(int tab)
{
    TabView view;
    // Next is disabled only on the table tab.
    view.nextEnabled = tab != TableTab;
    if (isAccess()) {
        view.accessPane = true;
        if (tab == TableTab) {
            // A missing Access file clears the table list rather than trying to connect.
            if (isExistingFile(m_state.accessDatabase))
                view.listing = PopulateTable();
            else
                view.clearTables = true;
        }
        return view;
    }
    view.accessPane = false;
    if (m_state.kind == SelectDataBaseState::Odbc) {
        // A data source always takes a user; choosing the option is a click on it.
        view.windowsLogonEnabled = false;
        view.serverLabel = QStringLiteral("1. Use data source name:");
        // Going through setLogon also marks the connection changed, so the next visit to the table
        // tab lists again.
        if (m_state.logon != 1)
            setLogon(1);
    } else {
        view.serverLabel = QStringLiteral("1. Enter a server name:");
    }
    if (tab == TableTab) {
        // For example, server S and database D with logon 1 and an empty user name count as
        // incomplete and clear the list. With logon 0, no user is needed.
        const bool complete = !m_state.server.isEmpty() && !m_state.database.isEmpty()
                              && (m_state.logon == 0 || !m_state.userName.isEmpty());
        if (complete)
            view.listing = PopulateTable();
        else
            view.clearTables = true;
    }
    return view;
}

std::optional<SelectDataBaseForm::Listing> SelectDataBaseForm::PopulateTable()
{
    // Returns nothing when no entry changed since the last listing, which the view reads as
    // keeping the current tables.
    if (!m_bConnectionChanged)
        return std::nullopt;
    // The mark is cleared before the completeness check, so an incomplete connection is not tried
    // again until another entry changes.
    m_bConnectionChanged = false;
    const bool complete = isAccess() ? isExistingFile(m_state.accessDatabase)
                                     : !m_state.server.isEmpty() && !m_state.database.isEmpty();
    if (!complete)
        return std::nullopt;
    // The lister is handed the connection without the table.
    return m_lister(Connection());
}

std::optional<SelectDataBaseForm::Refusal> SelectDataBaseForm::ValidForm() const
{
    const QString noTable = QStringLiteral("Please select or enter a table name.");
    // Checks run in the order of the tab's fields and stop at the first miss. Each refusal names
    // the tab to show and the control to focus.
    if (isAccess()) {
        if (m_state.accessDatabase.isEmpty())
            return Refusal{QStringLiteral("Please select a database name."), ConnectionTab,
                           Control::txtAccessDatabase};
        if (!isExistingFile(m_state.accessDatabase))
            return Refusal{QStringLiteral("File '") + m_state.accessDatabase
                               + QStringLiteral("' not found."),
                           ConnectionTab, Control::txtAccessDatabase};
        if (m_state.table.isEmpty())
            return Refusal{noTable, TableTab, Control::cboTable};
        return std::nullopt;
    }
    if (m_state.server.isEmpty())
        return Refusal{QStringLiteral("Please select a server name."), ConnectionTab,
                       Control::txtServer};
    // A user name is demanded only with logon 1.
    if (m_state.logon == 1 && m_state.userName.isEmpty())
        return Refusal{QStringLiteral("Please enter your user name."), ConnectionTab,
                       Control::txtUserName};
    if (m_state.database.isEmpty())
        return Refusal{QStringLiteral("Please select a database name."), ConnectionTab,
                       Control::txtDatabase};
    if (m_state.table.isEmpty())
        return Refusal{noTable, TableTab, Control::cboTable};
    return std::nullopt;
}

// Maps the field name reported by FieldNotKept to its control. Access has its own user and
// password boxes, and any other name falls to the server box or the Access database box.
SelectDataBaseForm::Control SelectDataBaseForm::FocusFor(const QString &field) const
{
    if (field == QLatin1String("table name"))
        return Control::cboTable;
    if (field == QLatin1String("user name"))
        return isAccess() ? Control::txtAccessUN : Control::txtUserName;
    if (field == QLatin1String("password"))
        return isAccess() ? Control::txtAccessPW : Control::txtPassword;
    if (field == QLatin1String("database name"))
        return Control::txtDatabase;
    return isAccess() ? Control::txtAccessDatabase : Control::txtServer;
}

std::variant<QString, SelectDataBaseForm::Refusal> SelectDataBaseForm::cmdOK_Click() const
{
    if (std::optional<Refusal> refusal = ValidForm())
        return *refusal;
    const DatabaseListLocation location = Location();
    // The location text has no quoting: a value it would cut or misplace is
    // refused here rather than stored and found broken by every reader.
    if (const std::optional<QString> field = location.FieldNotKept()) {
        const Control focus = FocusFor(*field);
        // For example, a password refused on an Access connection focuses txtAccessPW on the
        // connection tab; only a table refusal opens the table tab.
        return Refusal{QStringLiteral("The ") + *field
                           + QStringLiteral(" cannot be kept in the list's location: it holds a "
                                            "character or text the location separates its values "
                                            "with, or blanks at its start or end."),
                       focus == Control::cboTable ? TableTab : ConnectionTab, focus};
    }
    return location.Text();
}
