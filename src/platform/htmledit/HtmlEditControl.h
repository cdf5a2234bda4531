#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The HTML editing control as the editors drive it: its published command
// numbers, the states it answers and its failure codes. DHTMLEdit is the real
// control; tests of the editors may stand in a fake of their own.
namespace DhtmlCommand {
enum : int {
    Bold = 5000,
    Copy = 5002,
    Cut = 5003,
    Delete = 5004,
    FindText = 5008,
    GetFontName = 5013,
    GetFontSize = 5014,
    Hyperlink = 5016,
    Image = 5017,
    Indent = 5018,
    Italic = 5023,
    JustifyCenter = 5024,
    JustifyLeft = 5025,
    JustifyRight = 5026,
    OrderedList = 5030,
    Outdent = 5031,
    Paste = 5032,
    Redo = 5033,
    SelectAll = 5035,
    SetFontName = 5044,
    SetFontSize = 5045,
    SetForeColor = 5046,
    Underline = 5048,
    Undo = 5049,
    UnorderedList = 5051,
};
} // namespace DhtmlCommand

// Execution options of ExecCommand.
namespace DhtmlOption {
enum : int { Default = 0, DontPromptUser = 2 };
}

// Answers of QueryStatus.
namespace DhtmlState {
enum : int { NotSupported = 0, Disabled = 1, Enabled = 3, Latched = 7, Mixed = 11 };
}

// Results of the control's operations: 0 is success, 1 a dialog the user
// cancelled (no failure), a negative number a failure code.
using DhtmlResult = qint32;
namespace DhtmlError {
constexpr DhtmlResult Ok = 0;
constexpr DhtmlResult Cancelled = 1;
constexpr DhtmlResult FileNotFound = qint32(0x80070002);
constexpr DhtmlResult PathNotFound = qint32(0x80070003);
constexpr DhtmlResult AccessDenied = qint32(0x80070005);
constexpr DhtmlResult DiskFull = qint32(0x80070027);
constexpr DhtmlResult InvalidArgument = qint32(0x80070057);
// The control is still preparing its document: the caller may retry.
constexpr DhtmlResult NotReady = qint32(0x8000FFFF);
constexpr DhtmlResult NotSupported = qint32(0x80040100);
constexpr DhtmlResult Failed = qint32(0x80004005);
constexpr DhtmlResult Frameset = qint32(0x80100001);
constexpr DhtmlResult ServerScript = qint32(0x80100002);

// The error's description, as a log line shows it.
QString description(DhtmlResult code);
} // namespace DhtmlError

class HtmlEditControl
{
public:
    virtual ~HtmlEditControl() = default;

    // Runs a command on the selection; a value-returning command (the font
    // name and size) writes its value to `result`.
    virtual DhtmlResult ExecCommand(int command, int option = DhtmlOption::Default,
                                    const QVariant &value = {}, QVariant *result = nullptr) = 0;
    // One of DhtmlState; `error` is set when the state cannot be read.
    virtual int QueryStatus(int command, DhtmlResult *error = nullptr) = 0;

    virtual DhtmlResult LoadDocument(const QString &path, bool promptUser = false) = 0;
    virtual DhtmlResult SaveDocument(const QString &path, bool promptUser = false) = 0;
    virtual void NewDocument() = 0;
    virtual QString CurrentDocumentPath() const = 0;
    virtual bool Busy() const = 0;
    virtual bool IsDirty() = 0;

    // The document's source: nothing while it cannot be read in time.
    virtual std::optional<QString> DocumentHTML() = 0;
    virtual DhtmlResult setDocumentHTML(const QString &html) = 0;

    // What the document's object model offers the editors: the body's text,
    // HTML pasted and text typed over the selection, the caret put at the
    // start, and the body's text nodes for the spelling check.
    virtual std::optional<QString> bodyText() = 0;
    virtual DhtmlResult setBodyText(const QString &text) = 0;
    virtual DhtmlResult pasteHTML(const QString &html) = 0;
    virtual DhtmlResult insertText(const QString &text) = 0;
    virtual DhtmlResult collapseToStart() = 0;
    virtual std::optional<QStringList> bodyTextNodes() = 0;
    // Gives the body's text nodes, in the order bodyTextNodes() read them,
    // these texts; a node whose text is unchanged is left alone.
    virtual DhtmlResult setBodyTextNodes(const QStringList &texts) = 0;
};
