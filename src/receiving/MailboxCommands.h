#pragma once

#include "clsMail.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MailStore;
class QWidget;
class ReceiveSession;
class clsCatalog;

// A row of the receive window's message list as the commands see it.
struct MailboxRow
{
    QString id; // the message's server id (the row key after "Key=")
    QString from;
    QString subject;
    QString icon; // "Unread", "Read" or "Delete"
    bool ticked = false;
};

// The commands of a receive window's tool bar (tlbReceivedMail): receive
// messages or their headers, delete ticked messages here and on the server,
// reply to the highlighted message or to the ticked ones, put returned
// addresses on the remove list, add the senders or web-form data of ticked
// messages to a list file, close. They act on the message list's rows and
// find the messages in the store's "Inbox". Nothing here needs the window.
class MailboxCommands
{
public:
    // A button of the tool bar, in the bar's order.
    struct Button
    {
        QString caption;
        QString key;
        QString tooltip;
        QString image;
    };
    static const QList<Button> &Buttons();

    // What the commands ask of the window.
    struct MailList
    {
        std::function<QList<MailboxRow>()> rows; // in shown order
        std::function<QString()> highlightedId;  // empty when no row is highlighted
        std::function<void(const QStringList &ids)> removeIds;
        // The Status column of a row (the Remove command writes it).
        std::function<void(const QString &id, const QString &status)> setStatus;
        // Blanks the message view once the list is empty (may be unset).
        std::function<void()> clearMessageView;
        // The HTML of the message the view shows, for a reply to quote
        // (may be unset: the reply then quotes nothing).
        std::function<QString()> shownHtml;
        // Unloads the window.
        std::function<void()> close;
    };

    // The campaign editor on a reply (WindowFactory::ReplyMail); a reply
    // does nothing while none is set.
    using ReplyOpener = std::function<void(const QSharedPointer<clsCatalog> &, const clsMailPtr &)>;
    static ReplyOpener &replyOpener();
    // The list picker in save mode: the chosen location, nothing when
    // cancelled. frmSelectAddress unless a test sets another.
    using ListPicker = std::function<std::optional<QString>(
        QWidget *owner, const QSharedPointer<clsCatalog> &catalog)>;
    static ListPicker &listPicker();

    MailboxCommands(QWidget *owner, ReceiveSession &session, MailList list);

    void setStore(const QSharedPointer<MailStore> &store) { m_store = store; }

    // Runs the button of that key (any letter case); another key does nothing.
    void tlbReceivedMail_ButtonClick(const QString &key);

    void DeleteMail();
    // n 0 answers the highlighted message, 1 the ticked ones.
    void ReplyMail(int n);
    void AddToAddressList();

    // The list line of a web-form message: the values of its "name: value"
    // or "name=value" lines joined by ", " and CR LF; empty when its first
    // two lines hold no such line.
    static QString GetWebFormLine(const QString &body);
    // The HTML a reply quotes of a shown page: the inside of its body, its
    // scripts and event-handler attributes left out.
    static QString QuotedHtml(const QString &page);

private:
    QString replyAddress(const QString &id);
    // The raw "Inbox" message of the id; nothing when "Inbox" lacks it.
    std::optional<QByteArray> inboxMessage(const QString &id);
    void RemoveBounceBackEmail();

    QWidget *m_owner;
    ReceiveSession &m_session;
    MailList m_list;
    QSharedPointer<MailStore> m_store;
};
