/*
 * Qt Test cases for the main window's commands: the list bar of wizard pages, link labels, menu
 * and toolbar actions, the welcome and classic pages, help pages and log viewers. Each case builds
 * frmMain through MainWindowFixture, usually with a WindowFactory whose lambdas stand for the
 * windows a command would open and record the calls; commands whose factory entry is left empty
 * are expected to be disabled. Links are followed by emitting linkActivated, desktop addresses are
 * captured by OpenedUrls, and message boxes are captured by the fixture's scripted dialogs.
 */
#include "HelpPages.h"
#include "ListViewHelpers.h"
#include "MainWindowFixture.h"
#include "WizardPages.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <stdexcept>

namespace {

// Takes the addresses the program opens in place of the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Routes file, http and https addresses given to QDesktopServices::openUrl to the open slot,
    // named here by string, so nothing reaches the real desktop.
    OpenedUrls()
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Removes the handlers, so later cases get the normal desktop behaviour again.
    ~OpenedUrls() override
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

QAction *action(const frmMain &window, const char *name)
{
    return child<QAction>(window, name);
}

QLabel *label(const frmMain &window, const QString &name)
{
    // child<> takes a C string, so the name is converted to Latin-1 first.
    return child<QLabel>(window, name.toLatin1().constData());
}

// Follows a link the way a click would, by emitting linkActivated. The link must be enabled first,
// since a user could not click a disabled label.
void follow(const frmMain &window, const QString &name)
{
    QLabel *link = label(window, name);
    QVERIFY2(link->isEnabled(), qPrintable(name));
    Q_EMIT link->linkActivated(QStringLiteral("#"));
}

// Describes the six link slots of the wizard page as the accessible names of the visible links
// joined by '|'. For example, two visible links give "A|B", so the count of '|' is one less than
// the number of links. A slot whose link and description disagree on visibility, or a hidden slot
// that still has text, returns an error string instead, which fails any comparison.
QString visibleLinks(const frmMain &window)
{
    QStringList links;
    for (int index = 1; index <= 6; ++index) {
        const QLabel *link = label(window, QStringLiteral("lblLinks_%1").arg(index));
        const QLabel *description = label(window, QStringLiteral("lblDescription_%1").arg(index));
        // isVisibleTo the top window judges visibility as if that window were shown.
        if (link->isVisibleTo(link->window()) != description->isVisibleTo(link->window()))
            return QStringLiteral("link and description differ at %1").arg(index);
        if (link->isVisibleTo(link->window()))
            links << link->accessibleName();
        else if (!link->text().isEmpty() || !description->text().isEmpty())
            return QStringLiteral("hidden link %1 keeps its text").arg(index);
    }
    return links.join(QLatin1Char('|'));
}

QWidget *frontPage(const frmMain &window)
{
    return child<QStackedWidget>(window, "stkPages")->currentWidget();
}

QTreeWidgetItem *folderNode(const frmMain &window, const QString &key)
{
    auto *tree = child<QTreeWidget>(window, "treMail");
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, modUtility::ListItemKeyRole).toString() == key)
            return *it;
    }
    // qFatal ends the test program, so callers never get a null node.
    qFatal("no folder %s", qPrintable(key));
}

// Writes the INI bytes raw and stops the run on a failed or short write.
void writeSettingsIni(const TestDataFolder &folder, const QByteArray &content)
{
    QFile file(folder.configFolder() + QStringLiteral("/vevivade.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write vevivade.ini");
}

} // namespace

class TestMainCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listBarBuildsEachPageOnce();
    void trackingItemOpensTrackingEveryTime();
    void linksRunTheirCommands();
    void commandsWaitForTheirWindows();
    void toolBarTakesModeFromTab();
    void openAndNewFollowTheFolder();
    void welcomeAndClassicPages();
    void missingHelpIsReported();
    void helpOpensItsPages();
    void logViewersShareTheirWindows();
    void onlyWebAddressesAreOpened();
};

void TestMainCommands::listBarBuildsEachPageOnce()
{
    MainWindowFixture fixture;
    // Only the campaign wizard is supplied, and its presence is what enables Open on the campaign
    // page.
    WindowFactory factory;
    factory.frmCampaignWizard = [](QWidget *, const clsCatalogPtr &, qint16, const clsMailPtr &) {
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    QVERIFY(window->WizardMode());

    // List bar group 1, item 2 is the campaign wizard page.
    window->ctListBar_ItemClick(1, 2);
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picWizard"));
    QCOMPARE(label(*window, "lblTitle")->text(), QStringLiteral("Email Campaign Wizard"));
    QCOMPARE(window->ListBarTag(), QStringLiteral("Campaign Wizard"));
    QCOMPARE(visibleLinks(*window), QStringLiteral("Create a new Email Campaign|Edit or Open an "
                                                   "existing email campaign"));
    QVERIFY(label(*window, "lblWizardDescr")->text().startsWith("The Email Campaign Wizard"));
    // The open-campaign wizard is there, so Open is too.
    QVERIFY(action(*window, "mnuFileItems_2")->isEnabled());

    // The same item again only brings the page to the front.
    label(*window, "lblDescription_1")->setText(QStringLiteral("marked"));
    // Item 1 shows five links ('|' count 4) and disables Open.
    window->ctListBar_ItemClick(1, 1);
    QCOMPARE(visibleLinks(*window).count(QLatin1Char('|')), 4);
    QVERIFY(!action(*window, "mnuFileItems_2")->isEnabled());
    // Back on item 2, a description is marked and item 2 is clicked again; the surviving mark
    // proves the page was not rebuilt.
    window->ctListBar_ItemClick(1, 2);
    label(*window, "lblDescription_1")->setText(QStringLiteral("marked"));
    window->ctListBar_ItemClick(1, 2);
    QCOMPARE(label(*window, "lblDescription_1")->text(), QStringLiteral("marked"));

    // Choosing the wizard tab again clears the tag: the page is built anew.
    auto *tabs = child<QTabWidget>(*window, "tabProject");
    // Switching to tab 1 and back clears ListBarTag, so the next click rebuilds the page and
    // overwrites the mark.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    QCOMPARE(window->ListBarTag(), QString());
    window->ctListBar_ItemClick(1, 2);
    QCOMPARE(label(*window, "lblDescription_1")->text(),
             QStringLiteral("Click this link to create a new email campaign."));

    // Item 6 fills all six link slots.
    window->ctListBar_ItemClick(1, 6);
    QCOMPARE(visibleLinks(*window).count(QLatin1Char('|')), 5);
    // A number outside the list bar only brings the page to the front.
    window->ctListBar_ItemClick(1, 9);
    // The tag still names item 6's page.
    QCOMPARE(window->ListBarTag(), QStringLiteral("Process Wizard"));
    // "rror" matches both "Error" and "error" in the log.
    QVERIFY(!fixture.errorLog().contains(QStringLiteral("rror")));
}

void TestMainCommands::trackingItemOpensTrackingEveryTime()
{
    MainWindowFixture fixture;
    // Sets the global tracking account before the window is built; the CreateMailTrackingAccount
    // entry is supplied but not counted.
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct-1"));
    int dashboards = 0;
    WindowFactory factory;
    factory.CreateMailTrackingAccount = [](QWidget *) {
    };
    factory.EmailTrack = [&] {
        ++dashboards;
    };
    auto window = fixture.makeWindow(factory);
    window->Show();

    // Two clicks on item 8 open the dashboard twice: unlike the wizard pages, this item runs again
    // even when its page is already in front.
    window->ctListBar_ItemClick(1, 8);
    window->ctListBar_ItemClick(1, 8);

    QCOMPARE(dashboards, 2);
    QCOMPARE(label(*window, "lblTitle")->text(), QStringLiteral("Email Tracking"));
    QCOMPARE(visibleLinks(*window), QStringLiteral("Email Tracking"));
    // The page's single link opens the dashboard a third time.
    follow(*window, "lblLinks_1");
    QCOMPARE(dashboards, 3);
}

void TestMainCommands::linksRunTheirCommands()
{
    MainWindowFixture fixture;
    QStringList opened;
    WindowFactory factory;
    // Records the frame number each campaign-wizard call receives and checks that the owner is the
    // main window.
    factory.frmCampaignWizard = [&](QWidget *owner, const clsCatalogPtr &, qint16 frame,
                                    const clsMailPtr &) {
        opened << QStringLiteral("campaign %1").arg(frame);
        QVERIFY(qobject_cast<frmMain *>(owner));
    };
    factory.frmSubscribeWizard = [&](QWidget *, const clsCatalogPtr &, bool bounceBack) {
        opened << QStringLiteral("subscribe %1").arg(bounceBack);
        return SubscribeWizardResult{};
    };
    factory.RetrieveMessage = [](QWidget *, const clsCatalogPtr &, const clsAccountPtr &, qint16,
                                 bool) {
    };
    factory.RetrieveMailWizard = [&](QWidget *, const clsCatalogPtr &) {
        opened << QStringLiteral("retrieve");
    };
    auto window = fixture.makeWindow(factory);
    window->Show();

    // On the campaign page, link 2 opens frame 1 and link 1 opens frame 2. On page 6, links 1, 3
    // and 2 open retrieval, subscribe with bounceBack true, and subscribe with bounceBack false.
    window->ctListBar_ItemClick(1, 2);
    follow(*window, "lblLinks_2"); // "EditCampaige"
    follow(*window, "lblLinks_1");
    window->ctListBar_ItemClick(1, 6);
    follow(*window, "lblLinks_1");
    follow(*window, "lblLinks_3");
    follow(*window, "lblLinks_2");
    // Links whose windows are not there stay off.
    QVERIFY(!label(*window, "lblLinks_4")->isEnabled());
    QVERIFY(!label(*window, "lblLinks_6")->isEnabled());
    window->ctListBar_ItemClick(1, 2);
    // Open on the campaign page also goes to the campaign wizard with frame 1.
    window->OpenItem();

    QCOMPARE(opened, (QStringList{"campaign 1", "campaign 2", "retrieve", "subscribe 1",
                                  "subscribe 0", "campaign 1"}));
}

void TestMainCommands::commandsWaitForTheirWindows()
{
    // With an empty factory, every command that needs a factory window is off, while help stays on
    // and Help Contents uses the platform's standard help key.
    MainWindowFixture fixture;
    {
        // The inner block destroys this window before the second one is made.
        auto bare = fixture.makeWindow();
        bare->Show();
        for (const char *name :
             {"mnuNewItems_1", "mnuNewItems_3", "mnuNewItems_5", "mnuLogItems_1", "mnuLogItems_4",
              "tlbMain_Send", "tlbMain_MailLog", "tlbMain_New", "tlbMain_New_Mail",
              "tlbMain_MailLog_SMTPSendMailLog", "mnuMailItems_1"}) {
            QVERIFY2(!action(*bare, name)->isEnabled(), name);
        }
        for (const char *name :
             {"mnuHelpItems_1", "mnuHelpItems_2", "tlbMain_Help", "tlbMain_Tutorial"}) {
            QVERIFY2(action(*bare, name)->isEnabled(), name);
        }
        QCOMPARE(action(*bare, "mnuHelpItems_1")->shortcut(),
                 QKeySequence(QKeySequence::HelpContents));
    }
    // Supplying the mail editor, campaign wizard and campaign log turns their commands on.
    // mnuNewItems_2 and the unsent-address log have no supplier here and stay off.
    WindowFactory factory;
    factory.frmMail = [](const clsCatalogPtr &, const clsMailPtr &) {
    };
    factory.frmCampaignWizard = [](QWidget *, const clsCatalogPtr &, qint16, const clsMailPtr &) {
    };
    factory.frmMailCampaignLog = [](bool) {
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    for (const char *name :
         {"mnuNewItems_1", "tlbMain_Send", "tlbMain_New", "tlbMain_New_Mail", "mnuLogItems_1",
          "mnuLogItems_2", "tlbMain_MailLog", "tlbMain_MailLog_SMTPSendMailLog"}) {
        QVERIFY2(action(*window, name)->isEnabled(), name);
    }
    QVERIFY(!action(*window, "mnuNewItems_2")->isEnabled());
    QVERIFY(!action(*window, "tlbMain_MailLog_UnsentEmailAddressLog")->isEnabled());
}

void TestMainCommands::toolBarTakesModeFromTab()
{
    MainWindowFixture fixture;
    QStringList opened;
    WindowFactory factory;
    factory.frmMail = [&](const clsCatalogPtr &, const clsMailPtr &) {
        opened << "editor";
    };
    factory.frmCampaignWizard = [&](QWidget *, const clsCatalogPtr &, qint16 frame,
                                    const clsMailPtr &) {
        opened << QStringLiteral("wizard %1").arg(frame);
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    QCOMPARE(child<QTabWidget>(*window, "tabProject")->currentIndex(), 0);
    // A folder picked from code leaves the wizard tab in front.
    window->treMail_NodeClick(folderNode(*window, QStringLiteral("draft")));
    QVERIFY(!window->WizardMode());

    // Send reads the tab, not WizardMode: with tab 0 still in front, it returns to wizard mode and
    // opens wizard frame 2.
    action(*window, "tlbMain_Send")->trigger();
    QVERIFY(window->WizardMode());
    action(*window, "tlbMain_New_Mail")->trigger();
    // On tab 1, Send opens the mail editor and leaves wizard mode.
    child<QTabWidget>(*window, "tabProject")->setCurrentIndex(1);
    action(*window, "tlbMain_Send")->trigger();
    QVERIFY(!window->WizardMode());

    QCOMPARE(opened, (QStringList{"wizard 2", "wizard 2", "editor"}));
}

void TestMainCommands::openAndNewFollowTheFolder()
{
    MainWindowFixture fixture;
    QStringList opened;
    WindowFactory factory;
    factory.frmMail = [&](const clsCatalogPtr &, const clsMailPtr &) {
        opened << "mail";
    };
    factory.frmCampaignWizard = [&](QWidget *, const clsCatalogPtr &, qint16, const clsMailPtr &) {
        opened << "campaign wizard";
    };
    factory.frmSendRule = [&](QWidget *, const clsCatalogPtr &, const clsRulePtr &) {
        opened << "send rule";
        return DialogResult{};
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    // Switches the view mode with mnuViewModeItems_2 before working with the folders.
    action(*window, "mnuViewModeItems_2")->trigger();
    auto *tree = child<QTreeWidget>(*window, "treMail");

    QTreeWidgetItem *mail = folderNode(*window, QStringLiteral("mail"));
    // The node is collapsed first, so the check after OpenItem shows that Open on the mail folder
    // expands it.
    mail->setExpanded(false);
    tree->setCurrentItem(mail);
    window->treMail_NodeClick(mail);
    window->OpenItem();
    QVERIFY(mail->isExpanded());
    window->NewItem();

    // The root is made current from code, without a NodeClick; Open and New follow the current
    // item, and the mail and root folders together open the mail editor twice.
    tree->setCurrentItem(folderNode(*window, QStringLiteral("Vevivade")));
    window->OpenItem();
    window->NewItem();

    // New on the send-rule folder opens the send-rule window, while Open on the same still-empty
    // folder shows a single message instead.
    QTreeWidgetItem *sendRules = folderNode(*window, QStringLiteral("sendrules"));
    tree->setCurrentItem(sendRules);
    window->treMail_NodeClick(sendRules);
    window->NewItem();
    // An empty send-rule folder is told, not opened.
    QVERIFY(action(*window, "mnuFileItems_2")->isEnabled());
    action(*window, "mnuFileItems_2")->trigger();

    QCOMPARE(opened, (QStringList{"mail", "mail", "send rule"}));
    QCOMPARE(fixture.dialogs.messages.size(), 1);
    QCOMPARE(fixture.dialogs.messages.first().text, QStringLiteral("No message rule exist."));
    // Without the draft editors there is nothing to open drafts in.
    QTreeWidgetItem *templates = folderNode(*window, QStringLiteral("template"));
    tree->setCurrentItem(templates);
    window->treMail_NodeClick(templates);
    QVERIFY(!action(*window, "mnuFileItems_2")->isEnabled());
    QVERIFY(!action(*window, "tlbMain_New")->isEnabled());
}

void TestMainCommands::welcomeAndClassicPages()
{
    MainWindowFixture fixture;
    int newMails = 0;
    WindowFactory factory;
    factory.frmMail = [&](const clsCatalogPtr &, const clsMailPtr &) {
        ++newMails;
    };
    factory.frmCampaignWizard = [&](QWidget *, const clsCatalogPtr &, qint16, const clsMailPtr &) {
        ++newMails;
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    // The window opens on the welcome page, with the tips link hidden.
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picVevivade"));
    QVERIFY(!label(*window, "lblGoTips")->isVisibleTo(window.get()));

    follow(*window, "lblGetStarted");
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picTutorials"));
    follow(*window, "lblBack");
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picVevivade"));

    // The classic link switches to tab 1, shows the send-mail page and selects the mail folder.
    follow(*window, "lblClassic");
    QCOMPARE(child<QTabWidget>(*window, "tabProject")->currentIndex(), 1);
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picClassicSendMail"));
    QCOMPARE(window->SelectedFolderKey(), std::optional(QStringLiteral("mail")));
    // Already classic: the link still opens the send-mail page.
    follow(*window, "lblGetStarted");
    follow(*window, "lblBack");
    follow(*window, "lblClassic");
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picClassicSendMail"));

    // Classic item 2 selects the outbox and shows its list; item 0 starts one new mail through one
    // of the two supplied windows.
    follow(*window, "lblClassicItems_2");
    QCOMPARE(window->SelectedFolderKey(), std::optional(QStringLiteral("outbox")));
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("lvwList"));
    follow(*window, "lblClassicItems_0");
    QCOMPARE(newMails, 1);

    // The wizard link returns to wizard mode on the all-wizards list bar page.
    follow(*window, "lblWizard");
    QVERIFY(window->WizardMode());
    QCOMPARE(window->ListBarTag(), QStringLiteral("All Wizard"));
    QCOMPARE(frontPage(*window)->objectName(), QStringLiteral("picWizard"));
}

void TestMainCommands::missingHelpIsReported()
{
    MainWindowFixture fixture;
    // No help pages are installed in this case, so each help command reports the missing file.
    OpenedUrls opened;
    auto window = fixture.makeWindow();
    window->Show();

    action(*window, "mnuHelpItems_1")->trigger();
    follow(*window, "lblTips_0");
    action(*window, "tlbMain_Help")->trigger();

    // Messages show the folder with native separators, while the file part keeps '/'.
    const QString folder = QDir::toNativeSeparators(HelpPages::Folder());
    QCOMPARE(fixture.dialogs.titles(),
             (QStringList{"Help Contents", "Help Contents", "Help Contents"}));
    QCOMPARE(fixture.dialogs.messages.at(0).text,
             QStringLiteral("Cannot find the '") + folder
                 + QStringLiteral("/contents.html' Help file. Please check to see that the file "
                                  "exists on your disk. If it doesn't, you need to reinstall it."));
    // The tip-link message has its own wording, with a doubled space, and an information icon.
    QCOMPARE(fixture.dialogs.messages.at(1).text,
             QStringLiteral("Cannot find the  Help file '") + folder
                 + QStringLiteral("/import-mailing-list.html'. Please check to see that the file "
                                  "exists on your disk. If it doesn't, you need to reinstall it."));
    QCOMPARE(fixture.dialogs.messages.at(1).icon, QMessageBox::Information);
    // The toolbar Help repeats the menu's message.
    QCOMPARE(fixture.dialogs.messages.at(2).text, fixture.dialogs.messages.at(0).text);
    QVERIFY(opened.urls.isEmpty());
}

void TestMainCommands::helpOpensItsPages()
{
    MainWindowFixture fixture;
    OpenedUrls opened;
    QString error;
    // Installs the help pages first; on failure, the error text becomes the failure message.
    QVERIFY2(HelpPages::Install(&error), qPrintable(error));
    auto window = fixture.makeWindow();
    window->Show();

    // Help Contents opens contents.html, and tips 8 and 6 open their own pages, all as local file
    // URLs.
    action(*window, "mnuHelpItems_1")->trigger();
    follow(*window, "lblTips_8");
    follow(*window, "lblTips_6");

    QCOMPARE(opened.urls,
             (QList<QUrl>{QUrl::fromLocalFile(HelpPages::ContentsPath()),
                          QUrl::fromLocalFile(HelpPages::PagePath("message-rules.html")),
                          QUrl::fromLocalFile(HelpPages::PagePath("introducing.html"))}));
    QVERIFY(fixture.dialogs.messages.isEmpty());
    // Every page carries its topic's caption as its title.
    for (const WizardPages::Tip &tip : WizardPages::Tips()) {
        // The expected title uses the caption HTML-escaped and UTF-8 encoded, so captions with &
        // or < still match.
        const QByteArray page = TestDataFolder::readFile(HelpPages::PagePath(tip.page));
        QVERIFY2(page.contains(
                     QByteArray("<title>" + tip.caption.toHtmlEscaped().toUtf8() + "</title>")),
                 qPrintable(tip.page));
    }
    // The user may edit the installed pages.
    QVERIFY(QFileInfo(HelpPages::ContentsPath()).isWritable());
}

void TestMainCommands::logViewersShareTheirWindows()
{
    MainWindowFixture fixture;
    QList<bool> campaignViewer;
    QList<bool> unsentViewer;
    WindowFactory factory;
    // Records the flag each campaign-log call receives.
    factory.frmMailCampaignLog = [&](bool campForm) {
        campaignViewer << campForm;
    };
    // The skip viewer throws, so the test can check that the window logs the error and stays up.
    factory.frmUnsentSkipLog = [&](bool isSkip) {
        unsentViewer << isSkip;
        if (isSkip)
            throw std::runtime_error("viewer failed");
    };
    auto window = fixture.makeWindow(factory);
    window->Show();

    // The campaign and SMTP log commands from menu and toolbar give the flags true, false, true,
    // false; the unsent viewer is called with false once and with true twice.
    action(*window, "mnuLogItems_1")->trigger();
    action(*window, "mnuLogItems_2")->trigger();
    action(*window, "tlbMain_MailLog")->trigger();
    action(*window, "tlbMain_MailLog_SMTPSendMailLog")->trigger();
    action(*window, "mnuLogItems_4")->trigger();
    action(*window, "mnuLogItems_5")->trigger();
    action(*window, "tlbMain_MailLog_SkippedEmailAddressLog")->trigger();

    QCOMPARE(campaignViewer, (QList<bool>{true, false, true, false}));
    QCOMPARE(unsentViewer, (QList<bool>{false, true, true}));
    // Each of the two throwing calls leaves exactly one log line.
    QCOMPARE(fixture.errorLog().count(QStringLiteral("frmMain_ShowSkipLog_Error:  viewer failed")),
             2);
    QVERIFY(window->isVisible());
}

void TestMainCommands::onlyWebAddressesAreOpened()
{
    MainWindowFixture fixture;
    // The dealer settings mix one https address with a bare path and a file URL.
    writeSettingsIni(fixture.folder, "[Dealer]\r\nName=Acme\r\nWebSite=https://acme.example/\r\n"
                                     "PDFLocation=/usr/bin/xterm\r\n"
                                     "SupportURL=https://acme.example/support\r\n"
                                     "TipsURL=file:///etc/passwd\r\n");
    // Reloads the global register so it reads the file just written.
    Globals::g_oRegister.GetSettings();
    OpenedUrls opened;
    auto window = fixture.makeWindow();
    window->Show();

    // Of the four commands, only the support address is opened; the others raise three messages,
    // and the first two, which name the refused addresses, are checked.
    action(*window, "mnuHelpItems_2")->trigger();
    action(*window, "mnuHelpItems_4")->trigger();
    action(*window, "tlbMain_Tutorial")->trigger();
    follow(*window, "lblTutorial");

    QCOMPARE(opened.urls, (QList<QUrl>{QUrl(QStringLiteral("https://acme.example/support"))}));
    QCOMPARE(fixture.dialogs.messages.size(), 3);
    QCOMPARE(fixture.dialogs.messages.at(0).text,
             QStringLiteral("\"/usr/bin/xterm\" is not a web address (http or https)."));
    QCOMPARE(fixture.dialogs.messages.at(1).text,
             QStringLiteral("\"file:///etc/passwd\" is not a web address (http or https)."));
}

QTEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
