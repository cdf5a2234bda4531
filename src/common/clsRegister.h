#pragma once

#include <QString>

// Dealer codes: the splash window shows the maker's logo only for the
// maker's own code, and a copy carrying the reserved code shows the maker's
// block whatever its settings file says.
inline const QString MakerDealerCode = QStringLiteral("ZVZ");
inline const QString ReservedDealerCode = QStringLiteral("RSV");

// The maker's own names and addresses, used where no dealer gives its own.
namespace MakerValues {
inline const QString Name = QStringLiteral("Zevizid");
inline const QString SalesEmail = QStringLiteral("sales@zevizid.com");
inline const QString HomePage = QStringLiteral("https://www.zevizid.com/");
inline const QString OrderPage = QStringLiteral("https://www.zevizid.com/order.html");
inline const QString SupportPage = QStringLiteral("https://www.zevizid.com/support.html");
inline const QString SupportEmail = QStringLiteral("support@zevizid.com");
inline const QString TutorialPage =
    QStringLiteral("https://www.zevizid.com/vevivade/tutorial.html");
inline const QString TrackingService = QStringLiteral("https://stats.zevizid.com/");
inline const QString TrackingInfoPage =
    QStringLiteral("https://www.zevizid.com/vevivade/emailtracking.html");
inline const QString UserGuidePdf = QStringLiteral("https://www.zevizid.com/vevivade/guide.pdf");
} // namespace MakerValues

// The program-wide settings that are no user preferences: who distributes
// this copy (the "Dealer" block of the settings INI file, which the program
// only reads, or the maker), the web pages of the Help menu and the main
// window, the e-mail tracking account and whether the previous version's
// database was offered for conversion (both in the registry).
class clsRegister
{
public:
    QString Dealername() const { return m_Dealername; }
    QString DealerID() const { return m_DealerID; }
    QString DealerEmail() const { return m_DealerEmail; }
    QString DealerURL() const { return m_DealerURL; }
    QString SupportURL() const { return m_SupportURL; }
    QString TipsURL() const { return m_TipsURL; }
    // The e-mail tracking service's address.
    QString SiteStatsURL() const { return m_SiteStatsURL; }
    void setSiteStatsURL(const QString &value) { m_SiteStatsURL = value; }
    // True once the main window has offered to convert a previous version's
    // database, whatever the answer.
    bool ConvertData() const { return m_ConvertData; }
    void setConvertData(bool value) { m_ConvertData = value; }
    QString PDFLocation() const { return m_PDFLocation; }
    // Empty: no tracking account.
    QString EmailTrackingAccount() const { return m_EmailTrackingAccount; }
    void setEmailTrackingAccount(const QString &value) { m_EmailTrackingAccount = value; }

    void GetSettings();
    // Stores EmailTrackingAccount and ConvertData.
    void SaveSettings();

    // Opens a web address from the settings in the user's browser. The
    // settings file is outside input, so only http and https addresses are
    // opened; false, with the reason in `refusal`, for any other. Whether a
    // browser then took the address is not known.
    static bool OpenWebAddress(const QString &address, QString *refusal = nullptr);

private:
    QString m_Dealername;
    QString m_DealerID;
    QString m_DealerEmail;
    QString m_DealerURL;
    QString m_SupportURL;
    QString m_TipsURL;
    QString m_SiteStatsURL;
    bool m_ConvertData = false;
    QString m_PDFLocation;
    QString m_EmailTrackingAccount;
};

namespace Globals {
// The one instance; program start-up loads it before the splash window shows.
inline clsRegister g_oRegister;
} // namespace Globals
