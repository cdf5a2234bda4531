#pragma once

#include "LocalPageScope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class MailStore;
class MimeMessage;

// One attachment of a shown message: its name as the sender gave it and the
// file the display saved it to; no file when it could not be saved.
struct DisplayedAttachment
{
    QString name;
    QString path;
};

// What showing a stored message did.
struct DisplayedMessage
{
    enum Outcome {
        Shown,
        // The folder does not hold the id (a header-only row, or a message
        // moved away): nothing to show.
        NotStored,
        Failed,
    };
    Outcome outcome = Failed;
    QString error; // the description of a failure
    // The message was unread and is now marked read, on disk and in the
    // store's index; also set when a later step failed.
    bool markedRead = false;
    QString html; // the body as the view shows it
    QString page; // the file holding html, the page the view opens
    QString workFolder;
    QList<DisplayedAttachment> attachments; // in the message's order
    // What went wrong while the message was shown all the same: one line
    // for each attachment that could not be saved, naming it.
    QStringList problems;
};

// Turns a stored message into what the message view shows: reads it from
// the store, marks an unread one read, makes its body HTML, saves its
// attachments and points its inline pictures at them. Each message has a
// work folder of its own below the temp folder, so messages never overwrite
// each other's attachments; the page is written beside that folder. Needs
// no window.
class MessageDisplay
{
public:
    MessageDisplay(MailStore &store, const QString &tempFolder);

    // Shows the message of that id in the folder. rowStatus is the row's
    // icon key; only "Unread" (any case) writes the read mark.
    DisplayedMessage Show(const QString &folder, const QString &id, const QString &rowStatus);

    QString WorkFolder(const QString &id) const;
    QString PagePath(const QString &id) const;
    // Whether the view may load the address while it shows the message of
    // that id: the page itself, the files of its work folder, data: and the
    // empty page. Everything else, the network above all, is refused.
    bool IsLocalResource(const QUrl &url, const QString &id) const;
    // What the view of the message of that id may reach (as above).
    LocalPageScope Scope(const QString &id) const;

    // Marks the message read: only its header block changes, the file is
    // replaced whole, and the store's index follows. An empty text on
    // success, else the failure.
    static QString MarkRead(MailStore &store, const QString &folder, const QString &id,
                            MimeMessage &message);

    // Plain text as HTML: "&", "<" and ">" escaped, each blank a
    // non-breaking space, each CR LF a line break; a lone CR or LF stays.
    static QString PlainTextToHtml(const QString &text);
    // Text declared as iso-8859-1 with the windows-1252 characters of codes
    // 130 to 159 put back; 128, 142 and 158 stay, as do the codes
    // windows-1252 leaves undefined.
    static QString FixWindows1252(const QString &text);
    // The file's address as it may stand in an HTML attribute quoted either
    // way.
    static QString FileUrl(const QString &path);

    // The header block of the message of that id in "Inbox"; empty when
    // Inbox does not hold it or its file cannot be read.
    static QString HeaderText(MailStore &store, const QString &id);

    // Files that run code when opened (programs, scripts, launchers), by
    // their name and by their content.
    static bool RunsCode(const QString &path);
    // Copies the saved file to target, replacing target whole; nothing when
    // target is the file itself (compared without regard to case). An empty
    // text on success, else the failure.
    static QString CopySavedFile(const QString &saved, const QString &target);

private:
    QString key(const QString &id) const;

    MailStore &m_store;
    QString m_temp;
};
