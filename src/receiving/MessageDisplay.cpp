/*
 * Turns a stored message into a page on disk and the data the view needs. Show drives the work: it
 * checks that the store holds the id, reads the raw text into a MimeMessage, marks an unread one
 * read through MarkRead, makes a plain body HTML, empties the message's work folder and saves the
 * parts there, points pictures at the saved files, repairs iso-8859-1 text and writes the page
 * last. Folder and page names come from key, so they depend only on the store's path and the id,
 * and any MessageDisplay over the same store and temp folder finds the same files. The static
 * helpers need no instance and serve the view pane directly.
 */
#include "MessageDisplay.h"

#include "MailStore.h"
#include "MimeMessage.h"
#include "ReceivedMailValues.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

namespace {

const QString Inbox = QStringLiteral("Inbox");
const QString StatusHeader = QStringLiteral("X-Mail-Status");
const QString Read = QStringLiteral("Read");

// The windows-1252 characters of codes 130 to 159, as the message parser
// hands them over from an iso-8859-1 text: the C1 control of the same code.
constexpr char16_t Windows1252[30] = {
    0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178,
};

// Only the name's ending counts, so "photo.JPG" is a picture while "photo.jpeg" or "photo.png" is
// not.
bool isPicture(const QString &name)
{
    return name.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)
           || name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
}

bool writePage(const QString &path, const QString &html)
{
    // QSaveFile writes to a temporary file and replaces path only at commit, so a failed write
    // leaves any earlier page as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The byte-order mark settles the page's encoding before any charset
    // the message itself declares.
    file.write("\xEF\xBB\xBF");
    file.write(html.toUtf8());
    return file.commit();
}

// Empties the folder, making it when missing.
bool freshFolder(const QString &path)
{
    QDir folder(path);
    // An existing folder is removed whole first, so files saved the last time the same message was
    // shown cannot mix with the new ones; mkpath then makes it with any missing parents, and a
    // failure of either step gives false.
    return (!folder.exists() || folder.removeRecursively()) && QDir().mkpath(path);
}

} // namespace

MessageDisplay::MessageDisplay(MailStore &store, const QString &tempFolder)
    : m_store(store)
    , m_temp(QDir::cleanPath(tempFolder))
{}

QString MessageDisplay::key(const QString &id) const
{
    // The store's folder tells the accounts apart; the hash keeps any id
    // out of the path.
    const QByteArray name = m_store.Path().toUtf8() + '\n' + id.toUtf8();
    // Of the 40 hex digits of the SHA-1 only the first 24 are kept as the name.
    return QString::fromLatin1(
        QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(24));
}

QString MessageDisplay::WorkFolder(const QString &id) const
{
    return m_temp + u'/' + key(id);
}

QString MessageDisplay::PagePath(const QString &id) const
{
    // The page sits beside the work folder, not inside it, so freshFolder emptying the folder
    // leaves the page for writePage to replace.
    return WorkFolder(id) + QStringLiteral(".html");
}

bool MessageDisplay::IsLocalResource(const QUrl &url, const QString &id) const
{
    return Scope(id).allowsRequest(url);
}

LocalPageScope MessageDisplay::Scope(const QString &id) const
{
    return {PagePath(id), WorkFolder(id), {}};
}

DisplayedMessage MessageDisplay::Show(const QString &folder, const QString &id,
                                      const QString &rowStatus)
{
    DisplayedMessage shown;
    // A missing id is not a failure: outcome NotStored carries no error text.
    if (m_store.FindMessage(folder, id) != MailStore::Ok) {
        shown.outcome = DisplayedMessage::NotStored;
        return shown;
    }
    // Each failure sets outcome and error and returns a copy of shown, so fields filled before the
    // failing step, markedRead above all, still reach the caller.
    auto fail = [&shown](const QString &error) {
        shown.outcome = DisplayedMessage::Failed;
        shown.error = error;
        return shown;
    };
    const std::optional<QByteArray> raw = m_store.ReadMessage(folder, id);
    if (!raw)
        return fail(QStringLiteral("The message cannot be read from the mail store"));
    MimeMessage message;
    message.LoadText(*raw);

    // Marking read comes before the body is taken, so the header change is on disk whatever fails
    // later; markedRead is set only when MarkRead returned no error.
    if (rowStatus.compare(QStringLiteral("Unread"), Qt::CaseInsensitive) == 0) {
        if (const QString error = MarkRead(m_store, folder, id, message); !error.isEmpty())
            return fail(error);
        shown.markedRead = true;
    }

    QString body = message.Body();
    // Only a BodyType of 0 goes through PlainTextToHtml; any other value keeps the body as it
    // came.
    if (message.BodyType() == 0)
        body = PlainTextToHtml(body);

    shown.workFolder = WorkFolder(id);
    // The folder is emptied before SaveParts, and a failure here stops the show before any part is
    // saved.
    if (!freshFolder(shown.workFolder))
        return fail(QStringLiteral("The folder ") + shown.workFolder
                    + QStringLiteral(" cannot be made"));
    const qint32 count = message.AttachmentCount();
    const QStringList saved = message.SaveParts(shown.workFolder);
    // Attachments are numbered from 1 while the saved list counts from 0; value gives an empty
    // path when saved holds fewer entries than count, which counts as not saved. Example: count 3
    // with two saved paths leaves attachment 3 without a file.
    for (qint32 i = 1; i <= count; ++i) {
        const QString name = message.AttachmentName(i);
        const QString path = saved.value(i - 1);
        if (path.isEmpty()) {
            // The rest of the message is still worth showing.
            shown.problems << QStringLiteral("The attachment \"") + name
                                  + QStringLiteral("\" cannot be saved into ") + shown.workFolder;
        } else if (isPicture(name)) {
            // A picture the body refers to by content id has each "cid:" reference replaced by its
            // file address, ignoring case; one without a content id is added at the end of the
            // body after two line breaks.
            const QString contentId = message.AttachmentContentID(i);
            if (contentId.isEmpty())
                body += QStringLiteral("<BR><BR><img src='") + FileUrl(path) + QStringLiteral("'>");
            else
                body.replace(QStringLiteral("cid:") + contentId, FileUrl(path),
                             Qt::CaseInsensitive);
        }
        // Every attachment is listed, saved or not, with an empty path for one that could not be
        // saved.
        shown.attachments.append({name, path});
    }

    // Runs after the picture addresses are in; FileUrl makes them ASCII, so they pass through
    // unchanged.
    if (message.Charset().compare(QStringLiteral("iso-8859-1"), Qt::CaseInsensitive) == 0)
        body = FixWindows1252(body);

    shown.html = body;
    shown.page = PagePath(id);
    // The page is written last, so a failure here still returns html, workFolder and attachments
    // filled in.
    if (!writePage(shown.page, body))
        return fail(QStringLiteral("The page ") + shown.page
                    + QStringLiteral(" cannot be written"));
    shown.outcome = DisplayedMessage::Shown;
    return shown;
}

QString MessageDisplay::MarkRead(MailStore &store, const QString &folder, const QString &id,
                                 MimeMessage &message)
{
    const QString path = store.MessagePath(folder, id);
    message.RemoveHeader(StatusHeader);
    message.AddHeader(StatusHeader, Read);
    // The header change is made in memory first; the file is written only when the store gives a
    // path, and an empty path yields the error with no path named.
    if (path.isEmpty() || !message.SaveToFile(path))
        return QStringLiteral("The message file ") + path + QStringLiteral(" cannot be written");
    // The index entry is rebuilt from the changed raw text, then id and status are set from the
    // arguments rather than taken from the summary.
    MailStoreEntry entry = ReceivedMailValues::SummarizeMessage(message.RawText());
    entry.id = id;
    entry.status = Read;
    if (store.UpdateEntry(folder, entry) != MailStore::Ok)
        return QStringLiteral("The index of the folder ") + folder
               + QStringLiteral(" cannot be updated");
    return {};
}

QString MessageDisplay::PlainTextToHtml(const QString &text)
{
    QString html = text;
    // The ampersand goes first; escaped later, it would turn the "&lt;" made for "<" into
    // "&amp;lt;". Example: "a < b" becomes "a&nbsp;&lt;&nbsp;b".
    html.replace(u'&', QStringLiteral("&amp;"));
    html.replace(u'<', QStringLiteral("&lt;"));
    html.replace(u'>', QStringLiteral("&gt;"));
    html.replace(u' ', QStringLiteral("&nbsp;"));
    // Line breaks come last, so the "<" and ">" of each "<br>" are not escaped.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    return html;
}

QString MessageDisplay::FixWindows1252(const QString &text)
{
    QString fixed = text;
    for (QChar &c : fixed) {
        const char16_t code = c.unicode();
        // Example: code 150 reads entry 20 and is replaced by it; code 141 reads entry 11, which
        // is 0, so the character stays. Codes outside 130 to 159 are never looked up.
        if (code >= 130 && code <= 159 && Windows1252[code - 130] != 0)
            c = QChar(Windows1252[code - 130]);
    }
    return fixed;
}

QString MessageDisplay::FileUrl(const QString &path)
{
    // The encoded form holds no blank, '"', '<' or '>'; a "'" or an "&"
    // could still end the attribute or start an entity.
    QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    url.replace(u'\'', QStringLiteral("%27"));
    url.replace(u'&', QStringLiteral("&amp;"));
    return url;
}

QString MessageDisplay::HeaderText(MailStore &store, const QString &id)
{
    if (store.FindMessage(Inbox, id) != MailStore::Ok)
        return {};
    MimeMessage message;
    // Any nonzero result from LoadFromFile gives an empty text, as does an id Inbox does not hold.
    if (message.LoadFromFile(store.MessagePath(Inbox, id)) != 0)
        return {};
    return message.HeaderText();
}

bool MessageDisplay::RunsCode(const QString &path)
{
    static const QStringList extensions = {
        QStringLiteral("exe"),     QStringLiteral("com"), QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("msi"), QStringLiteral("scr"),
        QStringLiteral("pif"),     QStringLiteral("cpl"), QStringLiteral("hta"),
        QStringLiteral("lnk"),     QStringLiteral("reg"), QStringLiteral("vbs"),
        QStringLiteral("vbe"),     QStringLiteral("js"),  QStringLiteral("jse"),
        QStringLiteral("wsf"),     QStringLiteral("wsh"), QStringLiteral("ps1"),
        QStringLiteral("jar"),     QStringLiteral("sh"),  QStringLiteral("bash"),
        QStringLiteral("py"),      QStringLiteral("pl"),  QStringLiteral("rb"),
        QStringLiteral("run"),     QStringLiteral("bin"), QStringLiteral("appimage"),
        QStringLiteral("deb"),     QStringLiteral("rpm"), QStringLiteral("desktop"),
        QStringLiteral("command"),
    };
    static const QStringList programTypes = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-executable-script"),
        QStringLiteral("text/x-script"),
    };
    // suffix is the text after the last dot, compared ignoring case: "notes.txt.EXE" matches
    // "exe"; a name without a dot has an empty suffix and falls through to the content check.
    if (extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return true;
    // MatchContent reads the file's bytes, so a program saved under a harmless extension is still
    // caught; inherits also matches any type derived from a listed one.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return std::any_of(programTypes.cbegin(), programTypes.cend(),
                       [&type](const QString &name) { return type.inherits(name); });
}

QString MessageDisplay::CopySavedFile(const QString &saved, const QString &target)
{
    // Both paths are cleaned before comparing, so "a/./b" equals "a/b"; a match returns success
    // without opening either file.
    if (QDir::cleanPath(saved).compare(QDir::cleanPath(target), Qt::CaseInsensitive) == 0)
        return {};
    QFile source(saved);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("The file ") + saved + QStringLiteral(" cannot be read: ")
               + source.errorString();
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return QStringLiteral("The file ") + target + QStringLiteral(" cannot be written: ")
               + copy.errorString();
    // Blocks of 1 << 20 = 1048576 bytes keep a large attachment from being held whole in memory.
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        // An empty block before atEnd means the read failed, a short write that the copy did;
        // cancelWriting discards the temporary file, so target keeps its earlier contents.
        if (block.isEmpty() || copy.write(block) != block.size()) {
            copy.cancelWriting();
            return QStringLiteral("The file ") + target + QStringLiteral(" cannot be written");
        }
    }
    // Only commit replaces target; until then the copy lives in QSaveFile's temporary file.
    if (!copy.commit())
        return QStringLiteral("The file ") + target + QStringLiteral(" cannot be written: ")
               + copy.errorString();
    return {};
}
