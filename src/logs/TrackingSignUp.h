#pragma once

#include "TrackingClient.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the tracking account sign-up, apart from its window.
namespace TrackingSignUp {

QString Description();
QString Details();

QStringList Countries();
QStringList CardTypes();
// "01" to "12".
QStringList Months();
// This year and the nine after it, two digits each.
QStringList Years(const QDate &today);

// The field a refused form puts the focus on.
enum class Field { Name, Email };

struct InputProblem
{
    QString message;
    Field field;
};

// The form's checks in order; the first that fails, or nothing.
std::optional<InputProblem> ValidateInput(const TrackingAccountForm &form);

// The text with the form's card number and security code replaced by
// "***", for a service reply that echoes them.
QString MaskCardData(const QString &text, const TrackingAccountForm &form);

// Creates the account through the client (which stores its id). Gives an
// empty text on success; else the error, card data masked, also logged.
QString Submit(TrackingClient &client, const TrackingAccountForm &form);

} // namespace TrackingSignUp
