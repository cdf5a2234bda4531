#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class clsCatalog;

// What the recipient-source picker's controls hold.
struct SelectAddressState
{
    // The option chosen, SelectAddressForm::Option.
    int option = 0;
    // 0 open mode (the file must exist), anything else save mode.
    qint16 action = 0;
    // The stored location of lvwMailingList's selected row; none when no row
    // is selected.
    std::optional<QString> selectedLocation;
    QString fileLocation; // txtFileLocation
    // The location the database picker built; txtDatabase shows it masked.
    QString database;
    QString outlook; // txtOutlook
};

// The recipient-source picker's work, without its widgets: the catalog's
// lists it offers, the checks of OK in their order and the location OK
// gives back. It keeps the picker's state; the window passes every change
// of a control on to it.
class SelectAddressForm
{
public:
    static inline const QString Caption = QStringLiteral("Select Mailing List");
    static inline const QString FileFilter =
        QStringLiteral("Text File (*.txt)|*.txt|Data File (*.dat)|*.dat|All File (*.*)|*.*");
    static inline const QString OutlookWait =
        QStringLiteral("Please wait while loading data from MS Outlook ...");

    // optSelectMailingList's buttons by index; each enables its own controls.
    enum Option { CatalogList = 0, ListFile = 1, Database = 2, Outlook = 3 };
    static constexpr int OptionCount = 4;
    static QStringList OptionCaptions();

    // A row of lvwMailingList: the list's name and its stored location.
    struct ListRow
    {
        QString name;
        QString location;
    };
    // The catalog's lists in name order. A catalog that cannot be read is
    // logged and offers none.
    static QList<ListRow> LoadMailingLists(clsCatalog *catalog);

    // A refused OK: the message box to show. The window then puts the focus
    // in the chosen option's box.
    struct Refusal
    {
        enum Icon { Warning, Information };
        QString message;
        QString title;
        Icon icon = Warning;
    };
    // What OK does: nothing (the window stays open without a word), give
    // back the location, or refuse with a message.
    using Outcome = std::variant<std::monostate, QString, Refusal>;

    const SelectAddressState &state() const { return m_state; }
    SelectAddressState &state() { return m_state; }

    // Nothing when the file exists or the picker is in save mode.
    std::optional<Refusal> ValidFileLocation() const;
    // Nothing when the database location names its server, kind, database,
    // user, password and table.
    std::optional<Refusal> ValidDataString() const;
    // OK: the chosen option's location, once its check passed.
    Outcome cmdOK_Click() const;

private:
    SelectAddressState m_state;
};
