/*
 * Builds the HTML reports of the log viewers by filling a template read from the program folder:
 * placeholders are replaced by a title, header cells, the report date and one table row per grid
 * row. ExportHtml runs its steps in order and stops at the first one that fails: rows present,
 * template present and readable, Reports folder created, page saved; then it offers to open the
 * file. InstallMissing copies the two templates out of the embedded resources when they are absent
 * from the program folder, so that ExportHtml can find them.
 */
#include "LogReports.h"

#include "AppPaths.h"
#include "Clock.h"
#include "LogFiles.h"
#include "TextFiles.h"
#include "TextHelpers.h"
#include "UserDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

// Resources of a static library are registered by hand, outside any
// namespace.
static void initReportResources()
{
    // Has to run before any ":/reports/" path is read, since resources compiled into a static
    // library are not registered on their own.
    Q_INIT_RESOURCE(logs);
}

namespace LogReports {
namespace {

QString campaignHeaderCells()
{
    // As the report has always written them, the "Completed At" cell run
    // together with the "From" cell.
    return QStringLiteral(
        "<td align='center' width=\"500\" height=\"15\"><b>Start At</b></td> \r\n"
        "<td align='center' width=\"600\" height=\"15\"><b>Completed At</b></td>"
        "<td align='center' width=\"326\" height=\"15\"><b>From</b></td> \r\n"
        "<td align='center' width=\"103\" height=\"15\"><b>Send To</b></td>\r\n"
        "<td align='center' width=\"103\" height=\"15\"><b>Subject</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Status</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>SMTPServer</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Port</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Authenticate</b></td>\r\n"
        "<td align='center' width=\"150\" height=\"15\"><b>Attachment</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Addresses Sent</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Addresses Unsent</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Addresses Skip</b></td>\r\n");
}

// Header cells of the sent-mail report, in the same order as the model's sent-mail headers.
QString sentHeaderCells()
{
    return QStringLiteral(
        "<td align='center' width=\"302\" height=\"15\"><b>Start At</b></td> \r\n"
        "<td align='center' width=\"326\" height=\"15\"><b>Send To</b></td>\r\n"
        "<td align='center' width=\"326\" height=\"15\"><b>From</b></td> \r\n"
        "<td align='center' width=\"300\" height=\"15\"><b>Subject</b></td>\r\n"
        "<td align='center' width=\"120\" height=\"15\"><b>Status</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>SMTPServer</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>SMTPServer Port</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>Authenticate</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>POP</b></td>\r\n"
        "<td align='center' width=\"90\" height=\"15\"><b>POP Port</b></td>\r\n");
}

// Four header cells, shared by the unsent and the skipped address reports.
QString unsentSkipHeaderCells()
{
    return QStringLiteral(
        "<td align='center' width=\"302\" height=\"15\"><b>Date</b></td>\r\n"
        "<td align='center' width=\"326\" height=\"15\"><b>Account</b></td>\r\n"
        "<td align='center' width=\"326\" height=\"15\"><b>Description </b></td>\r\n"
        "<td align='center' width=\"326\" height=\"15\"><b>Mailing List</b></td>\r\n");
}

} // namespace

// The sentence passed in is followed by the same install-and-contact advice for every missing
// template.
QString TemplateMissingMessage(const QString &firstSentence)
{
    return firstSentence
           + QStringLiteral(" Please run the installation program and try again. If the problem "
                            "consists, please contact '")
           + SupportAddress + QStringLiteral("' for help.");
}

QString ReportDate(const QDate &day)
{
    // The user's date separator: what stands between the first two fields
    // of the locale's short date.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    qsizetype start = 0;
    // Skip the letters of the first field, then take every non-letter up to the second field.
    while (start < format.size() && format.at(start).isLetter())
        ++start;
    qsizetype end = start;
    while (end < format.size() && !format.at(end).isLetter())
        ++end;
    QString separator = format.mid(start, end - start);
    // Quote marks around literal text in the format are removed, so only the separator remains.
    separator.remove(u'\'');
    // A format with nothing between its first two fields falls back to "/".
    if (separator.isEmpty())
        separator = QStringLiteral("/");
    // The C locale gives English month names whatever the user's language; e.g. the 5th of March
    // with a "." separator gives "05.Mar." followed by the four-digit year.
    const QLocale english = QLocale::c();
    return english.toString(day, QStringLiteral("dd")) + separator
           + english.toString(day, QStringLiteral("MMM")) + separator
           + english.toString(day, QStringLiteral("yyyy"));
}

QString ReplacePlaceholders(QString page, const QList<QPair<QString, QString>> &replacements)
{
    // Each placeholder is replaced everywhere it occurs, ignoring case, in list order, so text
    // inserted by an earlier pair can be matched by a later placeholder.
    for (const auto &[placeholder, text] : replacements)
        page.replace(placeholder, text, Qt::CaseInsensitive);
    return page;
}

// cell is called once per cell, row by row and column by column; a rowCount of 0 gives an empty
// list, and a columnCount of 0 gives empty rows.
QList<QStringList> GridRows(int rowCount, int columnCount,
                            const std::function<QString(int, int)> &cell)
{
    QList<QStringList> rows;
    for (int row = 0; row < rowCount; ++row) {
        QStringList cells;
        for (int column = 0; column < columnCount; ++column)
            cells.append(cell(row, column));
        rows.append(cells);
    }
    return rows;
}

QString RowsHtml(const QList<QStringList> &rows)
{
    QString html;
    for (const QStringList &row : rows) {
        // Each row is a white table row; cells are HTML-escaped, so text such as "<a>" shows
        // literally.
        html += QStringLiteral("<tr bgcolor='FFFFFF'>");
        for (const QString &cell : row)
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        // CrLf after each row keeps one table row per line in the saved file.
        html += QStringLiteral("</tr>") + CrLf;
    }
    return html;
}

QString CampaignPage(const QString &templateText, bool campForm, const QList<QStringList> &rows,
                     const QDate &today)
{
    // The title and the header cells both follow campForm, so the report uses the same layout as
    // the grid.
    return ReplacePlaceholders(templateText,
                               {{QStringLiteral("<!--Report Header-->"),
                                 campForm ? QStringLiteral("Mail Campaign Log Report")
                                          : QStringLiteral("Sent Mail Log Report")},
                                {QStringLiteral("<!--Table Header-->"),
                                 campForm ? campaignHeaderCells() : sentHeaderCells()},
                                {QStringLiteral("[Field:ReportDate]"), ReportDate(today)},
                                {QStringLiteral("<!--Report Details-->"), RowsHtml(rows)}});
}

QString UnsentSkipPage(const QString &templateText, bool isSkip, const QList<QStringList> &rows,
                       const QDate &today)
{
    // The same title fills both the page title and the header placeholder.
    const QString title = isSkip ? QStringLiteral("Skipped Email Address Log Report")
                                 : QStringLiteral("Unsent Email Address Log Report");
    return ReplacePlaceholders(templateText,
                               {{QStringLiteral("<!--Col Header-->"), unsentSkipHeaderCells()},
                                {QStringLiteral("<!--Title-->"), title},
                                {QStringLiteral("<!--Header-->"), title},
                                {QStringLiteral("[Field:ReportDate]"), ReportDate(today)},
                                {QStringLiteral("<!--Report Details>"), RowsHtml(rows)}});
}

void ExportHtml(QWidget *owner, int rowCount, const ExportRequest &request)
{
    // Nothing is written for an empty grid; the user is asked to load data first.
    if (rowCount == 0) {
        UserDialogs::message(owner, QMessageBox::Information, request.caption,
                             QStringLiteral("Please select log data before export to HTML file. "));
        return;
    }
    // The template is looked up beside the program; if it is absent, the request's own missing
    // message is shown.
    const QString templatePath = AppPaths::inProgramFolder(request.templateName);
    if (!QFileInfo::exists(templatePath)) {
        UserDialogs::message(owner, QMessageBox::Information, request.caption,
                             request.missingMessage);
        return;
    }
    bool read = false;
    const QString templateText = modFileIO::ReadTextFile(templatePath, &read);
    // A failed read ends the export without a message from here.
    if (!read)
        return;
    const QString folder = AppPaths::inProgramFolder(QStringLiteral("Reports"));
    // mkpath also succeeds when the folder already exists, so only a real failure is logged.
    if (!QDir().mkpath(folder)) {
        modUtility::WriteErrorLog(request.errorPrefix + QStringLiteral("Cannot create the folder '")
                                  + folder + QLatin1Char('\''));
        return;
    }
    const QDate today = Clock::currentDateTime().date();
    // The name is the report name plus today's date as yyyyMMdd, so two exports on the same day
    // use the same path.
    const QString report = folder + QLatin1Char('/') + request.reportName
                           + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".html");
    // request.fill builds the page from the template text and the same day that named the file.
    if (!modFileIO::SaveTextFile(report, request.fill(templateText, today)))
        return;
    const auto answer =
        UserDialogs::message(owner, QMessageBox::Warning, request.caption,
                             request.reportTitle + QStringLiteral(" has been export to ") + CrLf
                                 + QDir::toNativeSeparators(report) + CrLf
                                 + QStringLiteral("Do you want to preview your report ?"),
                             QMessageBox::Yes | QMessageBox::No);
    // Only Yes opens the saved report, with the system's handler for local files.
    if (answer == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(report));
}

} // namespace LogReports

namespace ReportTemplates {

void InstallMissing()
{
    // Registers the resources before any copy reads from them.
    initReportResources();
    for (const QString &name :
         {QStringLiteral("MailCampLog.html"), QStringLiteral("UnsentSkipLog.html")}) {
        const QString target = AppPaths::inProgramFolder(name);
        // An existing template is never replaced, so a copy the user has edited stays.
        if (QFileInfo::exists(target))
            continue;
        // A failed copy is logged, and the other template is still tried.
        if (!QFile::copy(QStringLiteral(":/reports/") + name, target)) {
            modUtility::WriteErrorLog(QStringLiteral("InstallReportTemplates error: Cannot write '")
                                      + target + QLatin1Char('\''));
            continue;
        }
        // A copy out of the resources is read-only, and readable by all; the
        // user owns the copy.
        QFile::setPermissions(target, AppPaths::PrivateFile);
    }
}

} // namespace ReportTemplates
