/*
 * Holds the sign-up's texts, choice lists, input checks and submission, apart from the dialog that
 * shows them. The dialog fills its boxes from Description, Details and the list functions, then
 * gathers a TrackingAccountForm. It checks that form with ValidateInput and hands it to Submit.
 * Submit asks the client to create the account and masks the card number and security code in any
 * error text before logging and returning it.
 */
#include "TrackingSignUp.h"

#include "AddressCheck.h"
#include "LogFiles.h"

namespace TrackingSignUp {

QString Description()
{
    // The text is built from four literal pieces joined in order; each piece ends with the space
    // that separates it from the next.
    return QStringLiteral(
               "Lumetra is an integrated email tracking system that allows you to track ")
           + QStringLiteral("your email marketing campaign, providing you statistic information "
                            "to show you ")
           + QStringLiteral("how many emails have been opened, unsent and bounced back? "
                            "Click-through rate, ")
           + QStringLiteral("conversion and sales revenue? ");
}

QString Details()
{
    return QStringLiteral("Lumetra is an additional add-on feature for Vevivade, you will sign up ")
           + QStringLiteral("Lumetra on a yearly subscription basis and you need to renew your "
                            "subscription every 12 months. ");
}

QStringList Countries()
{
    // The list order is the order of the country box, and the first entry, "United States", is
    // preselected by the dialog's fill.
    return {QStringLiteral("United States"), QStringLiteral("United Kingdom"),
            QStringLiteral("Australia"),     QStringLiteral("Canada"),
            QStringLiteral("France"),        QStringLiteral("Germany"),
            QStringLiteral("Netherlands"),   QStringLiteral("Spain"),
            QStringLiteral("Italy"),         QStringLiteral("Brazil"),
            QStringLiteral("Belgium"),       QStringLiteral("India"),
            QStringLiteral("Argentina"),     QStringLiteral("Mexico"),
            QStringLiteral("China"),         QStringLiteral("Hong Kong"),
            QStringLiteral("Malaysia"),      QStringLiteral("Sweden"),
            QStringLiteral("South Africa"),  QStringLiteral("Israel"),
            QStringLiteral("Japan"),         QStringLiteral("Russian Federation"),
            QStringLiteral("Indonesia"),     QStringLiteral("Romania"),
            QStringLiteral("Other")};
}

QStringList CardTypes()
{
    return {QStringLiteral("Visa"), QStringLiteral("Mastercard"),
            QStringLiteral("American Express"), QStringLiteral("Diners"), QStringLiteral("JCB")};
}

namespace {

QString twoDigits(int value)
{
    // value % 100 keeps the last two digits, padded with a zero: 2026 gives "26" and 7 gives "07".
    return QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QStringList Months()
{
    QStringList months;
    // The months run 1 to 12, so the list is "01" through "12", twelve entries.
    for (int month = 1; month <= 12; ++month)
        months.append(twoDigits(month));
    return months;
}

QStringList Years(const QDate &today)
{
    QStringList years;
    // There are always ten entries from the given year on, e.g. 2026 gives "26" through "35".
    for (int year = today.year(); year < today.year() + 10; ++year)
        years.append(twoDigits(year));
    return years;
}

std::optional<InputProblem> ValidateInput(const TrackingAccountForm &form)
{
    // The name is checked before the email, and only the first failure is returned, so the dialog
    // moves the focus to a single field.
    if (form.name.isEmpty())
        return InputProblem{QStringLiteral("Please enter your name."), Field::Name};
    QString reason;
    // Only these two fields are checked; the address, billing and card fields can be left empty.
    if (!modUtility::IsValidEmailAddress(form.Email, reason))
        return InputProblem{QStringLiteral("Please enter a valid email address."), Field::Email};
    return std::nullopt;
}

QString MaskCardData(const QString &text, const TrackingAccountForm &form)
{
    QString masked = text;
    // Each value is trimmed before matching. Empty values are skipped, and every case-sensitive
    // occurrence of the rest becomes "***".
    for (const QString &secret : {form.CardNo.trimmed(), form.SecCode.trimmed()}) {
        if (!secret.isEmpty())
            masked.replace(secret, QStringLiteral("***"));
    }
    return masked;
}

QString Submit(TrackingClient &client, const TrackingAccountForm &form)
{
    // The client's reply is masked before it is logged or returned, so neither the error log nor
    // the caller's message holds the number or code as entered.
    const QString error = MaskCardData(client.CreateAccount(form), form);
    if (!error.isEmpty())
        modUtility::WriteErrorLog(
            QStringLiteral("frmCreateMailTrackingAccount_cmdSubmit_Click_Return_Error: ") + error);
    return error;
}

} // namespace TrackingSignUp
