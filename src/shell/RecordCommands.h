#pragma once

#include "CommandRouting.h"
#include "RecordList.h"
#include "WindowFactory.h"

#include <QObject>

#include <functional>
#include <optional>

class QTreeWidgetItem;
class QWidget;

// The main window's commands that create a record or open one: campaigns,
// drafts, mailing lists, accounts, send rules and message rules, the
// subscription, bounce and auto-reply wizards and the manual mail check.
// Each opens its window through the WindowFactory with the shared catalog
// and the record object itself, reads what the window gives back and brings
// the record list up to date: it adds or rewrites the affected row, or has
// the main window fill the folder again. In wizard mode the record's wizard
// stands in for its editor.
//
// No command shows an error: a window that fails is logged under the
// command's name and the main window goes on.
class RecordCommands : public QObject
{
    Q_OBJECT

public:
    // What the commands need of the main window.
    struct Context
    {
        QWidget *owner = nullptr; // the owner of the modal windows
        RecordList::CatalogSource catalog;
        RecordList *recordList = nullptr;
        // The key of the folder selected in the tree, if any.
        std::function<std::optional<QString>()> selectedFolder;
        std::function<bool()> wizardMode;
        // frmMain::RefreshListView: fills the list again when it shows the
        // folder.
        std::function<void(const QString &nodeKey, const QString &key)> refreshListView;
    };

    RecordCommands(const WindowFactory &factory, Context context, QObject *parent = nullptr);

    // Whether the class carries the command out.
    static bool Carries(CommandRouting::Command command);
    // Whether every window the command may open is there.
    bool Available(CommandRouting::Command command) const;
    // Runs a command the class carries.
    void Run(CommandRouting::Command command);

    void NewMail();
    void OpenMail();
    // bNew: a new campaign, else the page for choosing one; a campaign
    // passed is edited.
    void CampaignWizard(bool bNew, const clsMailPtr &oMail = {});

    void NewTemplate();
    void NewTemplateWizard();
    void EditTemplateWizard();
    void Opentemplate();

    void NewMailingList();
    void EditMailingListWizard();
    void OpenMailingList();
    // The list editor on the list; then MailingListEditorShown.
    void ShowMailingList(const clsMailingListPtr &oList);

    void NewAccount();
    void NewMailAccount();
    void AccountWizard(bool bNew, const clsAccountPtr &oAccount = {});
    void OpenAccount();

    void NewSendRule();
    void OpenSendRule();
    void NewRule();
    void RuleWizard(bool bNew, const clsRulePtr &oRule = {});
    void OpenRule();

    // Keeps the row of the account or rule in step: adds it when its key
    // is not in the list, writes its texts and makes it the one selected row.
    void UpdateListItem(const clsAccountPtr &account);
    void UpdateListItem(const clsRulePtr &rule);

    // A receive window of its own for the account; nothing for none.
    void RetrieveMessage(const clsAccountPtr &oAccount, qint16 nAction, bool bTestRule = false);

    void SubscribeToMailingList();
    void BounceBack();
    void AutoReplyWizard();

Q_SIGNALS:
    // The list editor was shown: the main window watches for its changes.
    void MailingListEditorShown();

private:
    clsCatalogPtr catalog() const { return m_context.catalog(); }
    bool wizardMode() const { return m_context.wizardMode(); }
    bool folderIs(const QString &folderKey) const;
    QTreeWidget *list() const { return m_context.recordList->List(); }
    // The selected row, or nullptr.
    QTreeWidgetItem *selectedRow() const;
    // The id in the selected row's key: none when the list has no rows;
    // none, logged under label, when the key holds no id of the kind.
    std::optional<qint32> selectedId(const QString &prefix, const QString &label) const;
    void Subscribe(bool bounceBack, const QString &label);
    void UpdateRow(const QString &key, const char *picture, const QStringList &texts);

    const WindowFactory m_factory;
    Context m_context;
};
