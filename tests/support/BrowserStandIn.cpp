#include "BrowserStandIn.h"

#include <QDesktopServices>

namespace {

// Every scheme the program might hand over, so a test sees also what it
// should have refused.
const QStringList Schemes = {QStringLiteral("http"), QStringLiteral("https"),
                             QStringLiteral("file"), QStringLiteral("mailto"),
                             QStringLiteral("javascript")};

} // namespace

BrowserStandIn::BrowserStandIn()
{
    for (const QString &scheme : Schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

BrowserStandIn::~BrowserStandIn()
{
    for (const QString &scheme : Schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}
