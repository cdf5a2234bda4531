#pragma once

#include "UserDialogs.h"

#include <QList>
#include <QQueue>

// Answers the program's message boxes and file dialogs while it lives, and
// records what was asked. Without a queued answer a message box gets its
// default button (else its first), and a file dialog is cancelled.
class ScriptedDialogs final : public UserDialogs::Responder
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void setNextAnswer(QMessageBox::StandardButton answer);
    void setNextFileName(const QString &path);
    void setNextFileNames(const QStringList &paths);
    // The next input box gets this text; nothing queued cancels it.
    void setNextInput(const std::optional<QString> &text);

    const QList<UserDialogs::MessageRequest> &messages() const { return m_messages; }
    const QList<UserDialogs::FileDialogRequest> &fileDialogs() const { return m_fileDialogs; }
    const QList<UserDialogs::InputRequest> &inputs() const { return m_inputs; }
    QString lastMessageText() const;
    void clear();

    QMessageBox::StandardButton answerMessage(const UserDialogs::MessageRequest &request) override;
    QStringList answerFileDialog(const UserDialogs::FileDialogRequest &request) override;
    std::optional<QString> answerInput(const UserDialogs::InputRequest &request) override;

private:
    QQueue<QMessageBox::StandardButton> m_answers;
    QQueue<QStringList> m_fileNames;
    QList<UserDialogs::MessageRequest> m_messages;
    QList<UserDialogs::FileDialogRequest> m_fileDialogs;
    QQueue<std::optional<QString>> m_inputAnswers;
    QList<UserDialogs::InputRequest> m_inputs;
};
