#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class clsMail;

// The recipient filter and BCC mode of one campaign, as the options dialog
// and the campaign wizard's options show and check them. The stored filter
// is "field=value" (RecipientFilters.h): the field with its brackets, the
// value as typed.
namespace CampaignFilterOptions {

// The filter controls' values for a stored filter over a field list.
struct FilterChoice
{
    bool Apply = false;  // the filter box is ticked: the stored filter is not empty
    int FieldIndex = -1; // the field that equals the stored one (any case), else the first
    QString Value;       // the stored value when its field is listed, else empty
};
FilterChoice RestoreFilter(const QString &filter, const QStringList &fields);

// The stored form of a filter on field (as listed) and value (as typed).
QString FilterText(const QString &field, const QString &value);

// What the options dialog's controls hold.
struct State
{
    bool BCC = false;
    QString DisplayAddr;
    bool ApplyFilter = false;
    bool ApplyFilterEnabled = true; // false when there is no field to filter on
    QStringList Fields;
    int FieldIndex = -1;
    QString Value;
};

// The dialog's controls for the campaign, its filter as kept when the
// campaign was handed in and the caller's field list.
State Prepare(const clsMail &mail, const QString &keptFilter, const QStringList &fields);

enum class Focus { txtDisplyAddr, cboColumnName, txtValue };
struct Refusal
{
    QString text;
    Focus focus;
};

// OK: writes BCC mode and the display address into the campaign, then
// checks and writes the filter. A refusal leaves the filter as it was (the
// first two stay written).
std::optional<Refusal> Ok(const State &state, clsMail &mail);

} // namespace CampaignFilterOptions
