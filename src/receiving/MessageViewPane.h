#pragma once

#include "LocalPageScope.h"

#include <QSharedPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class MailStore;
class WebBrowser;

// The view of one stored message below the receive window's message list:
// who sent it, its subject, its attachments and its body. The body is shown
// as a local page with the message's own scripts and plug-ins off; it loads
// only its own saved files and data: addresses, never anything from the
// network, and a link clicked in it is not followed.
class MessageViewPane : public QWidget
{
    Q_OBJECT

public:
    explicit MessageViewPane(QWidget *parent = nullptr);
    ~MessageViewPane() override;

    void setStore(const QSharedPointer<MailStore> &store) { m_store = store; }
    // The folder below which each shown message gets its work folder.
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }

    // An empty page and no attachment list, as after loading a folder.
    void Clear();
    // Empties the page and shows a row's sender and subject.
    void ShowCaptions(const QString &from, const QString &subject);
    // Shows the message of that id in the folder; rowStatus is the row's
    // icon key ("Unread" marks it read). A message the folder does not hold
    // shows nothing; a failure is logged and leaves what was done.
    void ShowMessage(const QString &folder, const QString &id, const QString &rowStatus);
    // The body's HTML as shown, for a reply to quote; empty when none.
    QString Html() const { return m_html; }
    // The address of the page on show, or about:blank.
    QUrl PageUrl() const;

    // The attachment commands: 1 opens the selected attachment, 2 saves a
    // copy of it.
    void mnuAttachment_Click(int index);
    // The header viewer of the message of that id (empty when no row is
    // selected), looked up in Inbox.
    void mnuProperty_Click(const QString &selectedId);

    QLabel *lblFrom = nullptr;
    QLabel *lblSubject = nullptr;
    QLabel *lblAttachments = nullptr;
    QListWidget *lswAttachments = nullptr;
    WebBrowser *webHTMLMsg = nullptr;
    QMenu *mnuAttachmentPopup = nullptr;

Q_SIGNALS:
    // A shown message was unread and is now marked read in the store.
    void MarkedRead(const QString &id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showAttachments(bool shown);
    void openAttachment(const QString &path);
    void saveAttachment(const QString &path);
    LocalPageScope scope() const;

    QSharedPointer<MailStore> m_store;
    QString m_tempFolder;
    QString m_shownId; // the message whose files the page may load
    QString m_html;
};
