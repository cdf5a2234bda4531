/*
 * Turns a campaign's BCC mode and stored "field=value" filter into the values of the options
 * dialog's controls, and writes them back when the user presses OK. Prepare uses RestoreFilter to
 * pick the listed field and value from the kept filter. Ok checks the controls in a fixed order
 * (display address, field, value) and stops at the first refusal.
 */
#include "CampaignFilterOptions.h"

#include "RecipientFilters.h"
#include "clsMail.h"

namespace CampaignFilterOptions {

FilterChoice RestoreFilter(const QString &filter, const QStringList &fields)
{
    FilterChoice choice;
    // Apply depends only on whether a filter was stored, even when no field is listed; Prepare
    // then clears it through ApplyFilterEnabled.
    choice.Apply = !filter.isEmpty();
    if (fields.isEmpty())
        return choice;
    // When fields are listed, the first one is chosen by default, so a stored filter whose field
    // is not listed still shows field 0 with an empty value.
    choice.FieldIndex = 0;
    if (!choice.Apply)
        return choice;
    const CampaignFilter stored(filter);
    if (stored.field().isEmpty())
        return choice;
    // The first case-insensitive match wins: a stored field "a" over the list {"B", "A"} gives
    // index 1.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(stored.field(), Qt::CaseInsensitive) == 0) {
            choice.FieldIndex = int(i);
            choice.Value = stored.value();
            break;
        }
    }
    return choice;
}

QString FilterText(const QString &field, const QString &value)
{
    return field + QLatin1Char('=') + value;
}

State Prepare(const clsMail &mail, const QString &keptFilter, const QStringList &fields)
{
    State state;
    state.BCC = mail.BCC != 0;
    state.DisplayAddr = mail.BCCDisplayAddr;
    state.Fields = fields;
    const FilterChoice choice = RestoreFilter(keptFilter, fields);
    state.FieldIndex = choice.FieldIndex;
    state.Value = choice.Value;
    // Without fields there is nothing to filter on: the filter is dropped.
    state.ApplyFilterEnabled = !fields.isEmpty();
    state.ApplyFilter = choice.Apply && state.ApplyFilterEnabled;
    return state;
}

std::optional<Refusal> Ok(const State &state, clsMail &mail)
{
    if (state.BCC && state.DisplayAddr.isEmpty())
        return Refusal{QStringLiteral("Please enter a display email address value."),
                       Focus::txtDisplyAddr};
    // BCC on is stored as -1 and off as 0. These two writes happen before the filter checks, so a
    // later refusal leaves them written.
    mail.BCC = state.BCC ? -1 : 0;
    mail.BCCDisplayAddr = state.DisplayAddr;
    if (!state.ApplyFilter) {
        mail.Filter.clear();
        return std::nullopt;
    }
    // A FieldIndex of -1, meaning no field was chosen, is refused here.
    if (state.FieldIndex < 0 || state.FieldIndex >= state.Fields.size())
        return Refusal{QStringLiteral("Please select a field name."), Focus::cboColumnName};
    if (state.Value.isEmpty())
        return Refusal{QStringLiteral("Please enter a value."), Focus::txtValue};
    // For example, field "[City]" and value "Paris" are stored as "[City]=Paris".
    mail.Filter = FilterText(state.Fields[state.FieldIndex], state.Value);
    return std::nullopt;
}

} // namespace CampaignFilterOptions
