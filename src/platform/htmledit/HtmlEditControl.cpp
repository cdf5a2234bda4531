/*
 * Maps each result code to the text a log line shows. Ok gives an empty text, and any code without
 * its own case, Failed included, gives "Unspecified error".
 */
#include "HtmlEditControl.h"

QString DhtmlError::description(DhtmlResult code)
{
    switch (code) {
    case Ok:
        return QString();
    case Cancelled:
        return QStringLiteral("Cancelled by the user");
    case FileNotFound:
        return QStringLiteral("File not found");
    case PathNotFound:
        return QStringLiteral("Path not found");
    case AccessDenied:
        return QStringLiteral("Access denied");
    case DiskFull:
        return QStringLiteral("Disk is full");
    case InvalidArgument:
        return QStringLiteral("Invalid argument");
    case NotReady:
        return QStringLiteral("Unexpected error");
    case NotSupported:
        return QStringLiteral("Command not supported");
    case Frameset:
        return QStringLiteral("Document contains a frameset");
    case ServerScript:
        return QStringLiteral("Document is primarily server side script");
    default:
        return QStringLiteral("Unspecified error");
    }
}
