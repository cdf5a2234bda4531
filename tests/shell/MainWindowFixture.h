#pragma once

// What the main-window and start-up tests share: a temporary program folder
// with a database, the dialogs answered by the test, and the process ending
// caught instead of carried out.

#include "ApplicationDatabase.h"
#include "LogFiles.h"
#include "ProcessEnd.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "UserDialogs.h"
#include "WindowFactory.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "frmMain.h"
#include "globals.h"

#include <QFileInfo>
#include <QQueue>

#include <functional>
#include <memory>

// Answers message boxes in place of a person and lets the test look at the
// program's state at the moment each one is asked.
class WatchingDialogs final : public UserDialogs::Responder
{
public:
    WatchingDialogs() { UserDialogs::setResponder(this); }
    ~WatchingDialogs() override { UserDialogs::setResponder(nullptr); }

    // Runs at every message box, before it is answered.
    std::function<void(const UserDialogs::MessageRequest &)> onMessage;
    QList<UserDialogs::MessageRequest> messages;

    void setNextAnswer(QMessageBox::StandardButton answer) { m_answers.enqueue(answer); }

    QStringList titles() const
    {
        QStringList result;
        for (const auto &message : messages)
            result.append(message.title);
        return result;
    }

    // Unqueued questions are answered No, so no test ends by accident.
    QMessageBox::StandardButton answerMessage(const UserDialogs::MessageRequest &request) override
    {
        messages.append(request);
        if (onMessage)
            onMessage(request);
        if (!m_answers.isEmpty())
            return m_answers.dequeue();
        return request.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    }
    QStringList answerFileDialog(const UserDialogs::FileDialogRequest &) override { return {}; }
    std::optional<QString> answerInput(const UserDialogs::InputRequest &) override
    {
        return std::nullopt;
    }

private:
    QQueue<QMessageBox::StandardButton> m_answers;
};

class MainWindowFixture
{
public:
    MainWindowFixture()
    {
        ProcessEnd::setHandler([this](int exitCode) { endings.append(exitCode); });
        Globals::g_oRegister = clsRegister();
        Globals::g_sLanguageCharSet.clear();
    }
    ~MainWindowFixture()
    {
        ProcessEnd::setHandler({});
        Globals::g_oRegister = clsRegister();
        Globals::g_sLanguageCharSet.clear();
    }

    // The program's database in the temporary folder, made when missing,
    // with a catalog on it.
    clsCatalogPtr openDatabase()
    {
        if (!QFileInfo::exists(ApplicationDatabase::Path())
            && !ApplicationDatabase::Create(ApplicationDatabase::Path())) {
            qFatal("cannot create the test database");
        }
        return modStartUp::LoadCatalog(ApplicationDatabase::Path());
    }

    // A main window over a fresh database, not loaded yet.
    std::unique_ptr<frmMain> makeWindow(const WindowFactory &factory = {})
    {
        auto window = std::make_unique<frmMain>(factory);
        window->setCatalog(openDatabase());
        return window;
    }

    QString errorLog() const
    {
        modUtility::CloseLogFiles();
        return QString::fromLocal8Bit(
            TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error)));
    }

    TestDataFolder folder;
    WatchingDialogs dialogs;
    QList<int> endings;
};

template<typename T> T *child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
