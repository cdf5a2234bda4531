#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The pictures of the main window by the keys the windows ask for (compared
// without regard to case). They come from the Tango icon theme, copied into
// the program's resources with its licence.
namespace ImageLists {

// imgToolbar: the tool bar, the folder tree and the record list. A key that
// is not in the list gives a null icon.
QIcon ToolbarImage(const QString &key);
QStringList ToolbarKeys();

// imgListbar: the items of the wizard list bar.
QIcon ListbarImage(const QString &key);
QStringList ListbarKeys();

// The send window's row icons ("Normal", "Sending", "Completed", "Error")
// and the main window's send and check-mail pictures ("imgSendMail",
// "imgCheckMail").
QIcon SendImage(const QString &key);
// The mailbox's message list: "Unread", "Read" and "Delete".
QIcon MailListImage(const QString &key);
// The Outlook folder tree's pictures, positions 1 to 8 at indexes 0 to 7.
QList<QIcon> OutlookFolderImageList();
// The program's own icon, also the window's.
QIcon ProgramIcon();
// The large picture of the splash window.
QPixmap SplashArtwork();

} // namespace ImageLists
