/*
 * Keeps the files that take addresses of returned mail: the session's remove list, the master list
 * at RemoveList::FilePath, and the bounce memory. Every address is checked as an e-mail address
 * before any write, and refusals are logged. The bounce memory tells a first bounce from a later
 * one and is trimmed as it grows. RemoveBounceBackEmail runs these steps over the ticked rows of a
 * list.
 */
#include "RemoveListFiles.h"

#include "AddressCheck.h"
#include "AppPaths.h"
#include "LogFiles.h"
#include "MailingListFile.h"
#include "MimeMessage.h"
#include "RecipientFilters.h"
#include "ReturnedMail.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "clsFileController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RemoveListFiles {
namespace {

constexpr qsizetype BounceMemoryKept = 50000;
const QString KeyPrefix = QStringLiteral("Key=");

// True when the address from a message may be written to a list file;
// otherwise the refusal is logged under heading.
bool acceptable(const QString &heading, const QString &address)
{
    QString reason;
    if (modUtility::IsValidEmailAddress(address, reason))
        return true;
    modUtility::WriteErrorLog(heading + QStringLiteral("not a valid e-mail address (") + reason
                              + QStringLiteral("), not written: ") + address);
    return false;
}

bool sameFile(const QString &a, const QString &b)
{
    // Both paths are made absolute and cleaned, so "a/../Removed.dat" and its plain form count as
    // one file and get only one append.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
           == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Appends the address to the remove list and to the master "Removed.dat"
// (with unlessListed, to those that lack it); false with the failed file and
// why on a failure.
bool appendRemoved(const QString &address, const QString &removedFile, QString &error,
                   bool unlessListed = false)
{
    QStringList files = {removedFile};
    if (!sameFile(removedFile, RemoveList::FilePath()))
        files << RemoveList::FilePath();
    for (const QString &file : files) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        // No value from HasLine means the file could not be read, which fails like a failed
        // append. The walk stops at that file, so an earlier file keeps the line already added.
        const std::optional<bool> listed = unlessListed
                                               ? MailingListFile::HasLine(file, address, &error)
                                               : std::optional<bool>(false);
        if (!listed || (!*listed && !MailingListFile::AppendLine(file, address, &error))) {
            error += QStringLiteral(" - ") + file;
            return false;
        }
    }
    return true;
}

// The start of the line the position falls into, or the next line's start
// when it falls inside a line; the text's end when no line starts after it.
qsizetype lineStartFrom(const QString &text, qsizetype position)
{
    if (position <= 0)
        return 0;
    // For "ab\ncd", position 3 follows the "\n" and is kept. Position 1 falls inside "ab", so the
    // search finds the "\n" at 2 and returns 3.
    const QChar before = text.at(position - 1);
    if (before == QLatin1Char('\n') || before == QLatin1Char('\r'))
        return position;
    const qsizetype end = text.indexOf(QLatin1Char('\n'), position);
    return end < 0 ? text.size() : end + 1;
}

// The bounce memory's text, and whether it holds the address.
bool bouncedBefore(const QString &address, QString &text)
{
    const QString path = BounceMemoryPath();
    if (QFileInfo::exists(path))
        text = clsFileController().OpenTextFile(path);
    const QString wanted = address.trimmed();
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Lines are trimmed, so "\r\n" endings match too. An empty or blank address never matches,
        // even a blank line.
        if (!wanted.isEmpty() && line.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString RemovedFilePath(clsCatalog &catalog)
{
    const clsMailingListPtr list = catalog.GetMailingListsByName(QStringLiteral("Removed"));
    // The catalog's "Removed" list is used only when its location names an existing file;
    // otherwise the master path is used, after its MailingList folder is made.
    if (list && !list->FileLocation.isEmpty() && QFileInfo(list->FileLocation).isFile())
        return list->FileLocation;
    QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("MailingList")));
    return RemoveList::FilePath();
}

QString BounceMemoryPath()
{
    return AppPaths::inProgramFolder(QStringLiteral("MailingList/Removed_bak.dat"));
}

bool HasBouncedBefore(const QString &address)
{
    QString text;
    return bouncedBefore(address, text);
}

bool CheckBounceBackTwice(const QString &address)
{
    const QString heading = QStringLiteral("frmReceiveMail_CheckBounceBackTwice error: ");
    const QString path = BounceMemoryPath();
    QString text;
    // A repeat bounce returns true with nothing written. A first one is noted below and returns
    // false, as does an address refused as invalid.
    if (bouncedBefore(address, text))
        return true;
    const QString wanted = address.trimmed();
    if (!acceptable(heading, wanted))
        return false;
    // When the text is shorter than BounceMemoryKept, the start is 0 or less and all of it is
    // kept. Otherwise the kept text begins at the first line start inside its last
    // BounceMemoryKept characters.
    QString kept = text.mid(lineStartFrom(text, text.size() - BounceMemoryKept));
    // The new address is written with no line end, so the next write adds "\r\n" here before
    // appending.
    if (!kept.isEmpty() && !kept.endsWith(QLatin1Char('\n')))
        kept += QStringLiteral("\r\n");
    QDir().mkpath(QFileInfo(path).absolutePath());
    clsFileController().SaveTextFile(path, kept + wanted);
    return false;
}

void SaveRemovedFile(const QString &address, bool addRemove, const QString &removedFile,
                     bool unlessListed)
{
    const QString heading = QStringLiteral("SaveRemovedFile_Error: ");
    if (!addRemove || address.isEmpty() || !acceptable(heading, address))
        return;
    QString error;
    if (!appendRemoved(address, removedFile, error, unlessListed))
        modUtility::WriteErrorLog(heading + error);
}

QString TextBody(const MimeMessage &message)
{
    switch (message.BodyType()) {
    case 0:
        return message.Body();
    case 1:
        return MimeMessage::HtmlToText(message.Body());
    case 2:
        return message.AltBody();
    default:
        return QString();
    }
}

void RemoveBounceBackEmail(QWidget *parent, QList<MailListRow> &rows, const InboxReader &inbox,
                           const QString &removedFile)
{
    const QString heading = QStringLiteral("RemoveBounceBackEmail_Error: ");
    const auto fail = [&](const QString &error) {
        UserDialogs::message(parent, QMessageBox::Critical,
                             QStringLiteral("Remove Bounce Back Email"), error);
        modUtility::WriteErrorLog(heading + error);
    };
    QDir().mkpath(QFileInfo(removedFile).absolutePath());
    QFile list(removedFile);
    // Opening for append checks that the list can be written before any row is read; nothing is
    // written by this open.
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(list.errorString() + QStringLiteral(" - ") + removedFile);
        return;
    }
    list.close();

    bool anyTicked = false;
    for (MailListRow &row : rows) {
        if (!row.ticked)
            continue;
        anyTicked = true;
        // The inbox reader takes the id without "Key=". A row whose message it cannot give is
        // skipped, and its status is left as it was.
        const std::optional<QByteArray> raw = inbox(row.key.mid(KeyPrefix.size()));
        if (!raw)
            continue;
        MimeMessage message;
        message.LoadText(*raw);
        const QString body = TextBody(message);
        QString status;
        if (!ReturnedMail::isReturnedMail(row.from, row.subject, body, status))
            continue;
        const QString address = ReturnedMail::getFailedEmailAddress(body);
        // The status is set for every returned message, including one whose address is empty or
        // refused.
        row.status = ReturnedMail::StatusReturned + QLatin1Char('(') + address + QLatin1Char(')');
        // A report without an address adds nothing.
        if (address.isEmpty() || !acceptable(heading, address))
            continue;
        QString error;
        if (!appendRemoved(address, removedFile, error)) {
            // The first failed append ends the walk, so later rows keep their status and their
            // addresses are not added.
            fail(error);
            return;
        }
    }
    if (!anyTicked) {
        UserDialogs::message(parent, QMessageBox::Information,
                             QStringLiteral("Remove BounceBack Email"),
                             QStringLiteral("There is no email item selected. Please select the "
                                            "email item by tick the 'Check box' then try again."));
    }
}

} // namespace RemoveListFiles
