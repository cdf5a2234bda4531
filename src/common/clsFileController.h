#pragma once

#include <QString>

#include <memory>

class CommonDialog;
class QListWidget;
class frmFileController;

// Whole text files, list files and the common file dialogs, as most windows
// use them. Failures are shown to the user, not returned.
class clsFileController
{
public:
    clsFileController();
    ~clsFileController();
    clsFileController(const clsFileController &) = delete;
    clsFileController &operator=(const clsFileController &) = delete;

    // The file's text; empty for an empty name. A missing file in an
    // existing folder is created empty. A failure is shown ("Open File") and
    // logged, and gives an empty text.
    QString OpenTextFile(const QString &sFileName);

    // Writes the text and CR LF as the file's whole content; an empty name
    // does nothing. With nPromptForSave an existing file is replaced only
    // when the user agrees. A failure is shown ("Save File"); the old file
    // then stays as it was.
    void SaveTextFile(const QString &sFileName, const QString &sText, bool nPromptForSave = false);
    // The same without the question, telling the caller whether the file
    // now holds the text (true for an empty name, which writes nothing).
    bool WriteTextFile(const QString &sFileName, const QString &sText);

    // Adds the items of a list file to the list (an item ends at a comma or a
    // line end; a quoted item may hold commas and loses its quotes), showing
    // the progress window meanwhile. It stops once the list holds more than
    // 32000 entries. A file that cannot be read adds nothing.
    void openListFile(const QString &sFileName, QListWidget *lstControl);

    // Replaces the file with the list's entries, each followed by CR LF.
    void saveListFile(const QString &sFileName, QListWidget *lstControl);

    // The open (myType 0, starting with no name) or save (myType 1, proposing
    // sFileName) dialog, starting in the process's current folder; see
    // CommonDialog for what it checks (nothing). nFilterIndex (1 when not
    // given) selects the filter shown first; the save dialog writes back the
    // one the chosen name matches. An empty text when cancelled.
    QString GetFileName(qint16 myType, const QString &sFilter, const QString &sFileName = {},
                        qint16 *nFilterIndex = nullptr);
    // The same on the caller's own dialog, which keeps what was chosen.
    QString GetFileNameX(CommonDialog &commonDialog, qint16 myType, const QString &sFilter,
                         const QString &sFileName = {}, qint16 *nFilterIndex = nullptr);

    // False when the name holds any of \ / : * ? " < > |.
    static bool isValidFileName(const QString &name);

private:
    void showProgress(const QString &title, qint64 maximum);
    void unloadProgress();

    // Loaded by the list operations and unloaded at their end.
    std::unique_ptr<frmFileController> m_form;
};
