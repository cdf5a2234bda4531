#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

// Every message box and file dialog of the program goes through here, so a
// test can answer them without a person (see setResponder).
namespace UserDialogs {

QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

enum class FileDialogKind { Open, OpenMany, Save, Folder };

struct FileDialogRequest
{
    FileDialogKind kind = FileDialogKind::Open;
    QString caption;
    QString directory;
    QString filter;
    QFileDialog::Options options;
};

// An empty text means the user cancelled.
QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                     const QString &filter, QFileDialog::Options options = {});
QStringList openFileNames(QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter, QFileDialog::Options options = {});
QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                     const QString &filter, QFileDialog::Options options = {});
QString existingFolder(QWidget *parent, const QString &caption, const QString &directory);

struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

struct InputRequest
{
    QString title;
    QString prompt;
    QString defaultText;
};

// An input box: the text typed, or nothing when the user cancelled.
std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &defaultText = QString());

// Answers dialogs in place of a person. While one is set, no dialog is shown.
class Responder
{
public:
    virtual ~Responder() = default;
    virtual QMessageBox::StandardButton answerMessage(const MessageRequest &request) = 0;
    // The chosen paths; empty when the dialog is cancelled.
    virtual QStringList answerFileDialog(const FileDialogRequest &request) = 0;
    // The text typed; nothing when the input box is cancelled.
    virtual std::optional<QString> answerInput(const InputRequest &request) = 0;
};

void setResponder(Responder *responder);

} // namespace UserDialogs
