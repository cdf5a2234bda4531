#pragma once

#include <QString>

class QWidget;

// The program's help: HTML pages in the program folder's "Help" folder,
// opened in the user's browser. The first start copies them there from the
// program's resources; after that a missing page is reported, not restored.
namespace HelpPages {

QString Folder();
// The full path of the contents page.
QString ContentsPath();
// The full path of a page of the help folder.
QString PagePath(const QString &page);

// Copies every help page into the help folder, replacing what is there.
// False, with the reason, when a page cannot be written.
bool Install(QString *error = nullptr);

// Help > "&Contents": opens the contents page, or tells the user it is
// missing.
void OpenContents(QWidget *owner);
// Opens the page of a help topic, or tells the user it is missing. A
// topic no page belongs to opens the contents page.
void OpenTopic(QWidget *owner, qint32 topic);

} // namespace HelpPages
