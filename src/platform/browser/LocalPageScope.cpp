#include "LocalPageScope.h"

#include <QDir>

namespace {

bool isEmptyPage(const QUrl &url)
{
    return url == QUrl(QStringLiteral("about:blank"));
}

// The local file the address names, cleaned of "." and ".." steps; empty
// for any other address.
QString localPath(const QUrl &url)
{
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

} // namespace

bool LocalPageScope::allowsNavigation(const QUrl &url) const
{
    if (isEmptyPage(url))
        return true;
    const QString path = localPath(url);
    // Only the page itself opens; an empty page field refuses everything but about:blank.
    return !page.isEmpty() && !path.isEmpty() && path == QDir::cleanPath(page);
}

bool LocalPageScope::allowsRequest(const QUrl &url) const
{
    if (isEmptyPage(url))
        return true;
    if (page.isEmpty())
        return false;
    if (url.scheme() == QStringLiteral("data"))
        return true;
    const QString path = localPath(url);
    if (path.isEmpty())
        return false;
    // The added '/' keeps the folder "/w/img" from admitting "/w/img2/a.png"; only files below the
    // folder pass.
    if (path == QDir::cleanPath(page)
        || (!workFolder.isEmpty() && path.startsWith(QDir::cleanPath(workFolder) + u'/')))
        return true;
    return std::any_of(files.cbegin(), files.cend(),
                       [&](const QString &file) { return path == QDir::cleanPath(file); });
}
