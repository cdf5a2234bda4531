/*
 * Starts the program: creates the application and sets its names and icon fallback, then fills a
 * WindowFactory with the openers of every window, as function pointers or lambdas, and sets a few
 * global hook slots (new-account wizard, reply opener, campaign editor part makers, account window
 * hooks). modStartUp::Main receives the filled factory and returns the main window, or null, in
 * which case the program ends with 0 before any event loop. The factory is a local of main, and
 * main returns only after app.exec() ends, so lambdas holding it by reference stay valid while
 * windows run.
 */
#include "AccessibilityBusGuard.h"
#include "AccountWindowHooks.h"
#include "AccountWindows.h"
#include "CampaignOptionsPart.h"
#include "CampaignBodyPart.h"
#include "DatabaseConversion.h"
#include "DraftWindows.h"
#include "ListWriteGuard.h"
#include "MailboxCommands.h"
#include "LogReports.h"
#include "NewAccountWizard.h"
#include "ProgramInfo.h"
#include "RuleWindows.h"
#include "StartUp.h"
#include "WindowFactory.h"
#include "frmCreateMailTrackingAccount.h"
#include "frmCampaignWizard.h"
#include "frmEditMailingListorTemp.h"
#include "frmEditSendRuleWizard.h"
#include "frmEmailTrack.h"
#include "frmListUtility.h"
#include "frmMail.h"
#include "frmMailCampaignLog.h"
#include "frmMailingList.h"
#include "frmMailingListWizard.h"
#include "frmMain.h"
#include "frmMessageBodyEditor.h"
#include "frmReceiveMail.h"
#include "frmRetrieveMailWizard.h"
#include "frmSelectAddress.h"
#include "frmSendMailX.h"
#include "frmSendRule.h"
#include "frmSubscribeWizard.h"
#include "frmUnsentSkipLog.h"
#include "frmValidator.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // Qt reads this attribute only when it is set before the application object is created, so it
    // comes first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ProgramInfo::SetApplicationNames();
    AccessibilityBusGuard::Install();
    // Outside a desktop session no icon theme is set and the edit buttons'
    // themed icons would stay blank; the common theme supplies them then.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));

    // Each subsystem sets the openers of its windows here.
    WindowFactory factory;
    factory.ConvertOldDataBase = &DatabaseConversion::Run;
    factory.AttachSendWindow = &SendJobQueue::setMainHooks;
    factory.QueueSendMail = &frmSendMailX::Queue;
    factory.StartSendWindow = &frmSendMailX::Start;
    factory.UnloadSendWindow = &frmSendMailX::UnloadSendWindow;
    factory.frmMailingList = &frmMailingList::ShowModeless;
    factory.frmMailingListWizard = [](QWidget *owner, const clsCatalogPtr &catalog,
                                      const clsMailingListPtr &list) {
        // Run's result goes into DialogResult as it is, unlike the account and send-rule openers
        // below, which negate theirs.
        return DialogResult{frmMailingListWizard::Run(owner, catalog, list)};
    };
    factory.frmMailAccount = [](QWidget *owner, const clsCatalogPtr &catalog,
                                const clsAccountPtr &account) {
        return DialogResult{!AccountWindows::MailAccount(owner, catalog, account)};
    };
    factory.frmAccountWizard = [](QWidget *owner, const clsCatalogPtr &catalog, qint16 startFrame,
                                  const clsAccountPtr &account) {
        // A null stored account makes the first field true; otherwise the field is false and the
        // record carries the returned account.
        const clsAccountPtr stored =
            AccountWindows::AccountWizard(owner, catalog, account, startFrame);
        return RecordResult<clsAccountPtr>{!stored, stored};
    };
    factory.frmTemplate = &DraftWindows::OpenEditor;
    factory.frmNewTemplateWizard = &DraftWindows::NewTemplateWizard;
    factory.AttachDraftEditors = [](const auto &refresh) {
        DraftWindows::AttachMainWindow(refresh);
        frmMail::AttachMainWindow(refresh);
    };
    factory.MailingTools = &frmListUtility::ShowTools;
    factory.CheckMailingList = &frmListUtility::CheckMailingList;
    factory.CreateMailTrackingAccount = &frmCreateMailTrackingAccount::Run;
    factory.EmailTrack = [] { frmEmailTrack::Open(); };
    // The tracking openers are read when "&Lumetra" opens the log window.
    factory.frmMailCampaignLog = [&factory](bool campForm) {
        frmMailCampaignLog::Open(campForm, {factory.CreateMailTrackingAccount, factory.EmailTrack});
    };
    factory.frmUnsentSkipLog = [](bool isSkip) {
        frmUnsentSkipLog::Open(isSkip);
    };
    // Every call passes no account and start frame 2.
    NewAccountWizard::opener() = [](QWidget *owner, const QSharedPointer<clsCatalog> &catalog) {
        return AccountWindows::AccountWizard(owner, catalog, nullptr, 2);
    };
    factory.frmRule = &RuleWindows::Rule;
    factory.frmRuleWizard = &RuleWindows::RuleWizard;
    factory.frmAutoReplyWizard = &RuleWindows::AutoReplyWizard;
    factory.frmEditMailingListorTemp = &frmEditMailingListorTemp::Pick;
    factory.frmSubscribeWizard = &frmSubscribeWizard::Open;
    factory.ValidEamilAddress = &frmValidator::ValidEamilAddress;
    factory.UnloadValidator = &frmValidator::UnloadValidator;
    factory.frmMail = [](const clsCatalogPtr &catalog, const clsMailPtr &mail) {
        frmMail::Open(catalog, mail);
    };
    factory.ReplyMail = [](const clsCatalogPtr &catalog, const clsMailPtr &mail) {
        frmMail::Open(catalog, mail, true);
    };
    factory.RetrieveMessage = &frmReceiveMail::RetrieveMessage;
    // RetrieveMessage is read from the factory when the wizard runs, by the same reference
    // capture.
    factory.RetrieveMailWizard = [&factory](QWidget *owner, const clsCatalogPtr &catalog) {
        frmRetrieveMailWizard::Run(owner, catalog, factory.RetrieveMessage);
    };
    factory.ScheduleReceiveMail = &frmReceiveMail::ScheduleReceiveMail;
    factory.UnloadMailBox = &frmReceiveMail::UnloadMailBox;
    MailboxCommands::replyOpener() = factory.ReplyMail;
    // The three entries handed to the options maker are all assigned earlier in main, which is why
    // this line comes after them.
    CampaignEditorParts::optionsMaker() = CampaignOptionsPart::Maker(
        {factory.CreateMailTrackingAccount, factory.EmailTrack, factory.CheckMailingList});
    factory.frmCampaignWizard = [&factory](QWidget *owner, const clsCatalogPtr &catalog,
                                           qint16 startFrame, const clsMailPtr &mail) {
        // The campaign wizard gets the whole factory by reference so it can use the other openers.
        frmCampaignWizard::Run(owner, factory, catalog, startFrame, mail);
    };
    factory.frmSendRule = [](QWidget *owner, const clsCatalogPtr &catalog, const clsRulePtr &rule) {
        return DialogResult{!frmSendRule::Edit(owner, catalog, rule)};
    };
    factory.EditSendRuleWizard = [](QWidget *owner, const clsCatalogPtr &catalog) {
        // The dialog lives on the stack: it is shown modally and destroyed when the lambda
        // returns.
        frmEditSendRuleWizard list(owner);
        list.setCatalog(catalog);
        list.exec();
    };
    CampaignEditorParts::bodyMaker() = &CampaignBodyPart::Make;
    factory.frmMessageBodyEditor = &frmMessageBodyEditor::Run;
    AccountWindowHooks::instance().EditRule = [](QWidget *owner, const clsCatalogPtr &catalog,
                                                 const clsRulePtr &rule) {
        // The hook answers true unless the rule window reports Cancelled.
        return !RuleWindows::Rule(owner, catalog, rule).Cancelled;
    };
    AccountWindowHooks::instance().SelectSubscribeList = [](QWidget *owner,
                                                            const clsCatalogPtr &catalog) {
        return frmSelectAddress::Choose(owner, catalog, true);
    };

    // All openers must be set before this call, as Main receives the factory here.
    const std::unique_ptr<frmMain> window = modStartUp::Main(factory);
    if (!window)
        return 0;
    // The raw window pointer stays valid because the unique_ptr holds the window until main
    // returns, after the event loop.
    frmReceiveMail::mainStatus() = [main = window.get()](const QString &text, bool picture) {
        main->SetCheckMailStatus(text, picture);
    };
    // List edits that a send held back when the program last ended.
    ListWriteGuard::ApplyPending();
    // Both this step and the one above run only once a main window exists and before the event
    // loop starts.
    ReportTemplates::InstallMissing();
    return app.exec();
}
