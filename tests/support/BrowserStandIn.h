#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Catches, while it lives, every address the program hands to the user's
// default browser or another handler of the system (http, https, file,
// mailto, javascript).
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    BrowserStandIn();
    ~BrowserStandIn() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};
