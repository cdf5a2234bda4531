#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What a page shown from a local file may reach. It opens only itself (and
// the empty page), and loads beside itself only the files below its own
// work folder, the single files named in `files`, data: addresses and the
// empty page: nothing from the network and no other local file, however the
// page names them. An empty scope allows the empty page alone.
struct LocalPageScope
{
    QString page;       // the page file
    QString workFolder; // files below it may load; empty for none
    QStringList files;  // further files the page may load

    // Whether the page may open the address in its place.
    bool allowsNavigation(const QUrl &url) const;
    // Whether the page may load the address beside itself.
    bool allowsRequest(const QUrl &url) const;
};
