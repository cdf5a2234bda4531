#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The HTML reports of the log viewers: a template of the program folder
// filled with the rows the viewer lists, saved in the "Reports" folder and
// offered for preview in the user's browser. Every cell is HTML-escaped:
// subjects and errors carry text the program received from outside.
namespace LogReports {

// The support desk named in the template-missing messages.
inline const QString SupportAddress = QStringLiteral("support@zevizid.com");

// The message of a missing template: its first sentence, then the advice.
QString TemplateMissingMessage(const QString &firstSentence);

// "dd/mmm/yyyy" with the user's date separator in place of "/": 13/Dec/2026,
// or 13.Dec.2026 where dates are written 13.12.26.
QString ReportDate(const QDate &day);
// Replaces every placeholder, ignoring case, in the order given.
QString ReplacePlaceholders(QString page, const QList<QPair<QString, QString>> &replacements);
// The texts of a grid's rows, for the report: cell(row, column) as shown.
QList<QStringList> GridRows(int rowCount, int columnCount,
                            const std::function<QString(int, int)> &cell);
// One "<tr bgcolor='FFFFFF'>" line a row, every cell escaped.
QString RowsHtml(const QList<QStringList> &rows);

// The campaign-log window's report (campaign or sent-mail mode).
QString CampaignPage(const QString &templateText, bool campForm, const QList<QStringList> &rows,
                     const QDate &today);
// The unsent or skipped-address viewer's report.
QString UnsentSkipPage(const QString &templateText, bool isSkip, const QList<QStringList> &rows,
                       const QDate &today);

// What one viewer's export needs.
struct ExportRequest
{
    QString caption;        // the window's caption: the messages' title
    QString errorPrefix;    // the error-log text of the export
    QString templateName;   // the template's file in the program folder
    QString missingMessage; // shown when the template is not there
    QString reportName;     // the report's file name before its date
    QString reportTitle;    // what "has been export to" names
    std::function<QString(const QString &templateText, const QDate &today)> fill;
};

// The export: stops with a message when there is no row or no template, or
// after the reader's or writer's own message when the template cannot be
// read or the report cannot be written; else asks whether to preview the
// report and opens it in the browser on Yes.
void ExportHtml(QWidget *owner, int rowCount, const ExportRequest &request);

} // namespace LogReports

// The report templates ship with the program: they are copied into the
// program folder at start and whenever one is missing there; the user may
// edit the copies.
namespace ReportTemplates {

void InstallMissing();

} // namespace ReportTemplates
