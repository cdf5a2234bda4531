// Every window the main window opens shows its own caption, and nothing
// more: the window system gets exactly the caption, with no application
// name that Qt would add to it.

#include "DatabaseConversion.h"
#include "MainWindowFixture.h"
#include "ProgramInfo.h"
#include "ShownTitle.h"
#include "frmDownloadADO.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

struct Caption
{
    QString own;   // the window's title
    QString shown; // what the window system shows
};

// Closes each modal window as it opens, after noting its captions: a
// message box is answered Yes where it asks, any other window is cancelled.
class ModalWindows : public QObject
{
public:
    ModalWindows()
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalWindows::poll);
        m_poll.start(5);
    }

    QList<Caption> seen;

private:
    void poll()
    {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || window == m_current)
            return;
        m_current = window;
        seen.append({window->windowTitle(), ShownTitle(window)});
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                yes->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->reject();
    }

    QTimer m_poll;
    QPointer<QWidget> m_current;
};

QAction *command(const frmMain &window, const char *name)
{
    return child<QAction>(window, name);
}

} // namespace

class TestWindowCaptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ProgramInfo::SetApplicationNames(); }
    void everyWindowShowsItsOwnCaption();
};

void TestWindowCaptions::everyWindowShowsItsOwnCaption()
{
    MainWindowFixture fixture;
    WindowFactory factory;
    factory.ConvertOldDataBase = &DatabaseConversion::Run;
    auto window = fixture.makeWindow(factory);
    window->Show();
    QVERIFY(window->isVisible());

    // From here on the real message boxes and file dialogs open.
    UserDialogs::setResponder(nullptr);
    ModalWindows modal;
    command(*window, "mnuFileItems_9")->trigger(); // Configuration
    command(*window, "mnuHelpItems_7")->trigger(); // About
    // Convert: asked, then the previous database looked for by hand.
    command(*window, "mnuFileItems_7")->trigger();
    ShowDataAccessPrompt();
    window->close(); // the exit question
    UserDialogs::setResponder(&fixture.dialogs);

    QList<Caption> windows = modal.seen;
    windows.prepend({window->windowTitle(), ShownTitle(window.get())});
    QStringList own;
    for (const Caption &caption : std::as_const(windows)) {
        own << caption.own;
        QCOMPARE(caption.shown, caption.own);
    }
    QCOMPARE(own,
             (QStringList{QStringLiteral("Vevivade"), QStringLiteral("Configuration"),
                          QStringLiteral("About Vevivade"), QStringLiteral("Convert Database"),
                          QStringLiteral("Vevivade"), QStringLiteral("Previous Version Database:"),
                          DataAccessPrompt::texts().caption, QStringLiteral("Exit Vevivade")}));
}

QTEST_MAIN(TestWindowCaptions)
#include "tst_windowcaptions.moc"
