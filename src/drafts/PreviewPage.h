#pragma once

#include <QString>
#include <QStringList>

// The preview's work file "Pre.html" in the "Temp" folder of the program
// folder: one record's page, rewritten for every record shown.
namespace PreviewPage {

QString Path();

// Writes the page and one CR LF in the charset its meta element declares
// (UTF-8 when it declares none or one unknown here), characters the charset
// lacks as character references. Makes the folder when missing and replaces
// an old file. False, with the reason, on a failure.
bool Write(const QString &page, QString *error);

// The local picture files of the campaign body as the user wrote it, before
// any record is merged: the ones a sent message carries, and so the only
// files beside itself the page may show.
QStringList Pictures(const QString &body);

} // namespace PreviewPage
