#pragma once

#include <QString>

// The preview's click tracking: the links of a record's page pointed at the
// tracking service's click page for the recipient shown, as the tracked
// message will carry them.
class PreviewTracking
{
public:
    // campaignId: the tracking campaign the preview registered, empty when
    // the service gave none; clickPage: the service's click page.
    PreviewTracking(QString campaignId, QString clickPage);

    // Registers a new campaign with the tracking service for the preview and
    // gives its id, empty when the service gave none.
    static QString CreateTrackingCampaign(const QString &subject, const QString &mailTo);
    // The click page on the tracking service's host.
    static QString ClickPage();

    // The address and display name of a To line: "Name <address>" and
    // "\"Name\" <address>" give both; a bare address gives its part before
    // "@" as the name for a single address, and no name for a list record.
    static void ParseEmail(const QString &text, bool singleMail, QString &address, QString &name);

    // The page with every anchor whose target begins with "http" pointed at
    // the click page (with the campaign id, name and address), or, without a
    // campaign id, only its "&amp;" turned into "&". Only anchors after a base
    // tag are rewritten; a base tag without a web address leaves the page as
    // it is. The target is replaced throughout the anchor, its text included.
    QString ConvertURL(const QString &page, const QString &name, const QString &address) const;

    QString CampaignID() const { return m_campaignId; }

private:
    QString m_campaignId;
    QString m_clickPage;
};
