/*
 * Wraps each message box, file dialog and input box: while a Responder is set through
 * setResponder, the request is packed into a struct and handed to it and nothing is shown;
 * otherwise the matching Qt dialog runs. The responder is one unowned pointer for the whole
 * program, so it must be cleared before it is destroyed.
 */
#include "UserDialogs.h"

#include <QInputDialog>

namespace UserDialogs {
namespace {

Responder *g_responder = nullptr;

} // namespace

void setResponder(Responder *responder) { g_responder = responder; }

QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    if (g_responder)
        return g_responder->answerMessage({icon, title, text, buttons, defaultButton});
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton leaves the choice of default to QMessageBox itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // For a box built with standard buttons, exec() returns the pressed button's value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                     const QString &filter, QFileDialog::Options options)
{
    if (g_responder)
        return g_responder->answerFileDialog({FileDialogKind::Open, caption, directory, filter, options}).value(0);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, nullptr, options);
}

QStringList openFileNames(QWidget *parent, const QString &caption, const QString &directory,
                          const QString &filter, QFileDialog::Options options)
{
    if (g_responder)
        return g_responder->answerFileDialog({FileDialogKind::OpenMany, caption, directory, filter, options});
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter, nullptr, options);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                     const QString &filter, QFileDialog::Options options)
{
    if (g_responder)
        return g_responder->answerFileDialog({FileDialogKind::Save, caption, directory, filter, options}).value(0);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, nullptr, options);
}

QString existingFolder(QWidget *parent, const QString &caption, const QString &directory)
{
    if (g_responder) {
        // The responder sees ShowDirsOnly, the option the real folder dialog uses by default.
        return g_responder->answerFileDialog({FileDialogKind::Folder, caption, directory, {},
                             QFileDialog::ShowDirsOnly})
            .value(0);
    }
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &prompt,
                                 const QString &defaultText)
{
    if (g_responder)
        return g_responder->answerInput({title, prompt, defaultText});
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancel gives nothing, which keeps it apart from an empty text typed and accepted.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace UserDialogs
