/*
 * Supports click tracking in the preview. The static helpers register a campaign with the tracking
 * service, find the service's click page and parse a To line. An instance holds the campaign id
 * and click page, and ConvertURL uses them to rewrite a record's page. ConvertURL scans the page
 * anchor by anchor, keeping the unscanned remainder separate from the result it rewrites.
 */
#include "PreviewTracking.h"

#include "HtmlHelpers.h"
#include "HttpRequest.h"
#include "LogFiles.h"
#include "MessageBuilder.h"
#include "TrackingClient.h"
#include "clsRegister.h"
#include "modStringParse.h"

using modUtility::URLEncode;

namespace {

bool holds(const QString &text, const QString &part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

} // namespace

PreviewTracking::PreviewTracking(QString campaignId, QString clickPage)
    : m_campaignId(std::move(campaignId))
    , m_clickPage(std::move(clickPage))
{}

QString PreviewTracking::CreateTrackingCampaign(const QString &subject, const QString &mailTo)
{
    // The client takes the time-out and the proxy of the preferences.
    TrackingClient client;
    return client.CreatePreviewCampaign(subject, mailTo);
}

QString PreviewTracking::ClickPage()
{
    return MessageBuilder::TrackingPageFor(Globals::g_oRegister.SiteStatsURL());
}

void PreviewTracking::ParseEmail(const QString &text, bool singleMail, QString &address,
                                 QString &name)
{
    // The engine reads a To line by the same rule: a bare address is named
    // after its local part when the name is to be personalised.
    MessageBuilder reader;
    // With singleMail set, a bare address is named after its local part; for a list record it gets
    // no name.
    reader.setPersonalizeToField(singleMail);
    reader.ParseEmail(text, address, name);
}

QString PreviewTracking::ConvertURL(const QString &page, const QString &name,
                                    const QString &address) const
{
    QString result = page;
    QString rest = page;
    // rest tracks the scan position across the Findsection calls, while result collects the
    // rewritten anchors. A page without a base tag is rewritten from its start.
    const QString base =
        modStringParse::Findsection(rest, QStringLiteral("<BASE HREF="), QStringLiteral(">"));
    if (!base.isEmpty() && !holds(base, QStringLiteral("http"))) {
        modUtility::WriteErrorLog(QStringLiteral("frmPreview_ConvertURL_Error: the base tag holds "
                                                 "no web address: ")
                                  + base);
        return result;
    }

    // The prefix is built once per page, and each tracked link then adds "&URL=" and its encoded
    // target. Example: with clickPage "c", campaign "42", name "Ann" and address "a", the prefix
    // is "c?cpid=42&name=Ann&email=a&do=Click".
    const QString prefix = m_clickPage + QStringLiteral("?cpid=") + URLEncode(m_campaignId)
                           + QStringLiteral("&name=") + URLEncode(name) + QStringLiteral("&email=")
                           + URLEncode(address) + QStringLiteral("&do=Click");
    while (!rest.isEmpty() && holds(rest, QStringLiteral("<a"))
           && holds(rest, QStringLiteral(">"))) {
        const QString anchor =
            modStringParse::Findsection(rest, QStringLiteral("<a"), QStringLiteral("/a>"));
        // An "<a" that no "/a>" follows ends the scan; the rest of the page
        // stays as it is.
        if (anchor.isEmpty())
            break;
        const QString target = modStringParse::Getattributevalue(anchor, QStringLiteral("href"));
        // Targets such as "mailto:" or relative links are left as they are; rest has already moved
        // past this anchor.
        if (!target.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
            continue;
        // "&amp;" is decoded so the target sent to the click page, or kept without a campaign, is
        // the URL a browser would follow.
        const QString plain = QString(target).replace(QStringLiteral("&amp;"), QStringLiteral("&"),
                                                      Qt::CaseInsensitive);
        const QString newTarget =
            m_campaignId.isEmpty() ? plain : prefix + QStringLiteral("&URL=") + URLEncode(plain);
        const QString newAnchor = QString(anchor).replace(target, newTarget, Qt::CaseInsensitive);
        // Every identical copy of this anchor in the page is rewritten at once. A later identical
        // anchor then finds nothing left to replace.
        result.replace(anchor, newAnchor);
    }
    return result;
}
