/*
 * Checks pure lookups that turn tree folders, tree tags, toolbar buttons and wizard link tags into
 * commands or menu items, and the table of wizard pages, links and tips behind the wizard view.
 * Most cases are table rows: a _data method adds one row per input, and the paired method fetches
 * it and compares one CommandRouting or WizardPages call with the expected result. A route is
 * either a Command or a MenuItem holding a menu and an index. The rows also show that names and
 * tags match without regard to case and that unknown input gives an empty optional or a fallback
 * command. The page checks tie the two parts together, because every visible page link must
 * resolve through WizardLink.
 */
#include "CommandRouting.h"
#include "WizardPages.h"

#include <QtTest>

using CommandRouting::Command;
using CommandRouting::Menu;
using CommandRouting::MenuItem;
using CommandRouting::Target;

// The metatypes let QTest::addColumn and QFETCH carry these types in data rows.
Q_DECLARE_METATYPE(CommandRouting::Command)
Q_DECLARE_METATYPE(std::optional<CommandRouting::Command>)
Q_DECLARE_METATYPE(CommandRouting::Target)

class TestCommandRouting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newItemFollowsFolder_data();
    void newItemFollowsFolder();
    void openItemFollowsTagOrFolder_data();
    void openItemFollowsTagOrFolder();
    void toolBarRoutes_data();
    void toolBarRoutes();
    void wizardLinksReachTheirCommands();
    void everyPageLinkHasACommand();
    void pagesAndTips();
};

// Case is ignored ("rule" and "Rule", "OUTBOX"), and an unknown folder name or an empty one falls
// back to NewMail.
void TestCommandRouting::newItemFollowsFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<Command>("command");
    QTest::newRow("root") << "Vevivade" << Command::NewMail;
    QTest::newRow("mail") << "mail" << Command::NewMail;
    QTest::newRow("draft") << "draft" << Command::NewMail;
    QTest::newRow("outbox") << "OUTBOX" << Command::NewMail;
    QTest::newRow("sent") << "sentitem" << Command::NewMail;
    QTest::newRow("send rules") << "SendRules" << Command::NewSendRule;
    QTest::newRow("accounts") << "mailaccount" << Command::NewAccount;
    QTest::newRow("rules") << "Rule" << Command::NewRule;
    QTest::newRow("rules, any case") << "rule" << Command::NewRule;
    QTest::newRow("lists") << "mailingList" << Command::NewMailingList;
    // Only the "Template" folder gives NewTemplate; the "draft" folder gives NewMail.
    QTest::newRow("drafts") << "Template" << Command::NewTemplate;
    QTest::newRow("none") << "" << Command::NewMail;
}

void TestCommandRouting::newItemFollowsFolder()
{
    QFETCH(QString, folder);
    QFETCH(Command, command);
    QCOMPARE(CommandRouting::NewItem(folder), command);
}

// In wizard mode only the tag decides and the folder is ignored; otherwise only the folder decides
// and the tag is ignored.
void TestCommandRouting::openItemFollowsTagOrFolder_data()
{
    QTest::addColumn<bool>("wizardMode");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<std::optional<Command>>("command");
    const std::optional<Command> none;
    // The folder "mailaccount" would open an account outside wizard mode, but in wizard mode the
    // tag wins.
    QTest::newRow("campaign group") << true << "campaign wizard"
                                    << "mailaccount" << std::optional(Command::OpenCampaignWizard);
    QTest::newRow("list group") << true << "Mailing List Wizard"
                                << "" << std::optional(Command::EditMailingListWizard);
    QTest::newRow("draft group") << true << "TEMPLATE WIZARD"
                                 << "" << std::optional(Command::EditTemplateWizard);
    QTest::newRow("account group") << true << "Account Wizard"
                                   << "" << std::optional(Command::OpenAccountWizard);
    QTest::newRow("rule group") << true << "Rule Wizard"
                                << "" << std::optional(Command::OpenRuleWizard);
    // The about and process group tags, and an empty tag, give no command even when the folder
    // alone would open something.
    QTest::newRow("about group") << true << "All Wizard"
                                 << "draft" << none;
    QTest::newRow("process group") << true << "Process Wizard"
                                   << "" << none;
    QTest::newRow("no group") << true << ""
                              << "draft" << none;
    // The "Mail" folder expands instead of opening, and the Campaign Wizard tag has no effect
    // outside wizard mode.
    QTest::newRow("mail folder") << false << "Campaign Wizard"
                                 << "Mail" << std::optional(Command::ExpandMailFolder);
    QTest::newRow("drafts") << false << ""
                            << "draft" << std::optional(Command::OpenMail);
    QTest::newRow("outbox") << false << ""
                            << "outbox" << std::optional(Command::OpenMail);
    QTest::newRow("sent") << false << ""
                          << "SentItem" << std::optional(Command::OpenMail);
    QTest::newRow("send rules") << false << ""
                                << "sendrules" << std::optional(Command::OpenSendRule);
    QTest::newRow("lists") << false << ""
                           << "MAILINGLIST" << std::optional(Command::OpenMailingList);
    QTest::newRow("templates") << false << ""
                               << "template" << std::optional(Command::Opentemplate);
    QTest::newRow("rules") << false << ""
                           << "rule" << std::optional(Command::OpenRule);
    QTest::newRow("accounts") << false << ""
                              << "MailAccount" << std::optional(Command::OpenAccount);
    // The root folder opens nothing, though NewItem falls back to NewMail for it.
    QTest::newRow("root") << false << ""
                          << "Vevivade" << none;
}

void TestCommandRouting::openItemFollowsTagOrFolder()
{
    QFETCH(bool, wizardMode);
    QFETCH(QString, tag);
    QFETCH(QString, folder);
    QFETCH(std::optional<Command>, command);
    QCOMPARE(CommandRouting::OpenItem(wizardMode, tag, folder), command);
}

// An empty item means the button itself was clicked; a named item comes from the button's
// dropdown.
void TestCommandRouting::toolBarRoutes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Target>("target");
    QTest::newRow("New") << "New"
                         << "" << Target(Command::NewItem);
    // Button names are matched without regard to case, as "delete" shows.
    QTest::newRow("Delete") << "delete"
                            << "" << Target(MenuItem{Menu::File, 3});
    QTest::newRow("Send starts a campaign") << "Send"
                                            << "" << Target(Command::NewMail);
    // Receive alone and its "receivemessage" item both reach the same Mail menu entry, index 3.
    QTest::newRow("Receive") << "ReceiveMail"
                             << "" << Target(MenuItem{Menu::Mail, 3});
    QTest::newRow("List Tools") << "MailList"
                                << "" << Target(MenuItem{Menu::Tools, 0});
    QTest::newRow("Validator") << "Validator"
                               << "" << Target(MenuItem{Menu::Tools, 9});
    QTest::newRow("Mail Tracking") << "MailTracking"
                                   << "" << Target(Command::ShowEmailTracking);
    QTest::newRow("Mail Log") << "MailLog"
                              << "" << Target(MenuItem{Menu::Log, 1});
    QTest::newRow("Tutorial") << "Tutorial"
                              << "" << Target(Command::ShowOnlineTutorial);
    QTest::newRow("Help") << "Help"
                          << "" << Target(MenuItem{Menu::Help, 1});
    // The six New dropdown items map in this order to New menu indexes 1 through 6, so "Mail"
    // reaches 1 and "Message" reaches 6.
    const char *newItems[] = {"Mail", "sendrule", "MailAccount", "Rule", "MailingList", "Message"};
    for (int index = 0; index < 6; ++index) {
        QTest::addRow("New > %s", newItems[index])
            << "New" << newItems[index] << Target(MenuItem{Menu::New, index + 1});
    }
    QTest::newRow("Receive > mail") << "ReceiveMail"
                                    << "receivemessage" << Target(MenuItem{Menu::Mail, 3});
    QTest::newRow("Receive > headers") << "ReceiveMail"
                                       << "ReceiveHeader" << Target(MenuItem{Menu::Mail, 4});
    QTest::newRow("Log > campaign") << "MailLog"
                                    << "Mailcampaignlog" << Target(Command::ShowMailCampLog);
    QTest::newRow("Log > SMTP") << "MailLog"
                                << "SMTPSendMailLog" << Target(Command::ShowSendMailLog);
    QTest::newRow("Log > unsent") << "MailLog"
                                  << "UnsentEmailAddressLog" << Target(Command::ShowUnsentLog);
    QTest::newRow("Log > skipped") << "MailLog"
                                   << "SkippedEmailAddressLog" << Target(Command::ShowSkipLog);
}

void TestCommandRouting::toolBarRoutes()
{
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(Target, target);
    // Every row must produce a route; the empty case is checked in wizardLinksReachTheirCommands.
    const std::optional<Target> route = CommandRouting::ToolBarRoute(button, item);
    QVERIFY(route);
    QVERIFY(*route == target);
}

void TestCommandRouting::wizardLinksReachTheirCommands()
{
    // Link tags are matched without regard to case, but only with the spelling "editcampaige"; the
    // "EditCampaign" spelling gives nothing.
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("editcampaige")),
             std::optional(Command::OpenCampaignWizard));
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("EDITCAMPAIGE")),
             std::optional(Command::OpenCampaignWizard));
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("NewCampaign")),
             std::optional(Command::NewCampaignWizard));
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("NewRule")),
             std::optional(Command::NewRuleWizard));
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("EditSendMailRule")),
             std::optional(Command::EditSendRuleWizard));
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("RetrievedMail")),
             std::optional(Command::RetrieveMailWizard));
    // An empty tag gives no command.
    QCOMPARE(CommandRouting::WizardLink(QString()), std::optional<Command>());
    QCOMPARE(CommandRouting::WizardLink(QStringLiteral("EditCampaign")), std::optional<Command>());
    // An unknown button, or an unknown item under a known button, gives no route.
    QVERIFY(!CommandRouting::ToolBarRoute(QStringLiteral("Folder")));
    QVERIFY(!CommandRouting::ToolBarRoute(QStringLiteral("New"), QStringLiteral("Folder")));
}

// Walks pages 1 through ItemCount: a link is hidden exactly when its tag is empty, and each
// visible tag must resolve through WizardLink, so a new page link needs a WizardLink entry too.
void TestCommandRouting::everyPageLinkHasACommand()
{
    for (int item = 1; item <= WizardPages::ItemCount; ++item) {
        const WizardPages::Page page = *WizardPages::ForItem(item);
        for (const WizardPages::Link &link : page.links) {
            QCOMPARE(link.tag.isEmpty(), !link.visible());
            if (link.visible())
                QVERIFY2(CommandRouting::WizardLink(link.tag), qPrintable(link.tag));
        }
    }
}

void TestCommandRouting::pagesAndTips()
{
    // Item numbers 0 and 9 lie outside the page table and give no page.
    QVERIFY(!WizardPages::ForItem(0));
    QVERIFY(!WizardPages::ForItem(9));
    const WizardPages::Page campaign = *WizardPages::ForItem(2);
    QCOMPARE(campaign.tag, QStringLiteral("Campaign Wizard"));
    QCOMPARE(campaign.title, QStringLiteral("Email Campaign Wizard"));
    QCOMPARE(campaign.links.at(1).caption,
             QStringLiteral("Edit or Open an existing email campaign"));
    // On the campaign page, links 0 and 1 may show and every later link is hidden.
    for (int link = 2; link < WizardPages::LinkCount; ++link)
        QVERIFY(!campaign.links.at(link).visible());
    const WizardPages::Page process = *WizardPages::ForItem(6);
    for (const WizardPages::Link &link : process.links)
        QVERIFY(link.visible());
    QCOMPARE(process.links.at(4).description,
             QStringLiteral("Click this link to create a new message rule to process incoming "
                            "emails automatically. It allows you to manipulate email base on the "
                            "conditions specified."));
    QCOMPARE(WizardPages::ForItem(4)->links.at(0).description,
             QStringLiteral("Click this link to create a new Message Draft. "));
    // The tracking page names no price.
    QVERIFY(!WizardPages::ForItem(8)->description.contains(QLatin1Char('$')));

    // A page needs building unless the current tag already names it, ignoring case; an item with
    // no page never needs building.
    QVERIFY(!WizardPages::NeedsBuilding(2, QStringLiteral("campaign WIZARD")));
    QVERIFY(WizardPages::NeedsBuilding(2, QString()));
    QVERIFY(!WizardPages::NeedsBuilding(9, QString()));

    // Tips come back in a fixed display order, not by index.
    QList<int> order;
    for (const WizardPages::Tip &tip : WizardPages::Tips())
        order << tip.index;
    QCOMPARE(order, (QList<int>{6, 4, 0, 7, 1, 8, 2, 3, 5}));
    // Tip 0 has a help topic and tip 9 has none, and topic 990 maps to a help page file name.
    QCOMPARE(WizardPages::TopicForTip(0), std::optional<qint32>(570));
    QCOMPARE(WizardPages::TopicForTip(9), std::optional<qint32>());
    QCOMPARE(WizardPages::PageForTopic(990), std::optional(QStringLiteral("message-rules.html")));
}

QTEST_MAIN(TestCommandRouting)
#include "tst_commandrouting.moc"
