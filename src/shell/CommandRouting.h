#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Which command the main window's routes reach: the tool bar and its
// drop-down items, the New, Open and Delete dispatchers by the folder
// selected in the tree or the wizard group in front, and the wizard pages'
// links. The window only carries the command out, so every route can be
// read here without a window. Keys, tags and folder keys are compared
// without regard to case.
namespace CommandRouting {

// The record commands and the main window's own commands a route can end in.
enum class Command {
    NewMail,
    OpenMail,
    NewCampaignWizard,  // the campaign wizard on a new campaign
    OpenCampaignWizard, // the campaign wizard on choosing an existing one
    NewTemplate,
    NewTemplateWizard,
    EditTemplateWizard,
    Opentemplate,
    NewMailingList,
    EditMailingListWizard,
    OpenMailingList,
    NewAccount,
    OpenAccountWizard, // the account wizard on choosing an existing account
    OpenAccount,       // then the account folder is filled again
    NewSendRule,
    OpenSendRule,
    EditSendRuleWizard,
    NewRule,
    NewRuleWizard,
    OpenRuleWizard,
    OpenRule,
    RetrieveMailWizard,
    SubscribeToMailingList,
    BounceBack,
    AutoReplyWizard,
    ShowEmailTracking,
    ExpandMailFolder, // Open on the "mail" folder only expands its node
    NewItem,
    ShowOnlineTutorial,
    ShowMailCampLog,
    ShowSendMailLog,
    ShowUnsentLog,
    ShowSkipLog,
};

// The main window's menus whose items a route can click.
enum class Menu { File, New, Mail, Tools, Log, Help };

// An item of a menu's control array, by its index.
struct MenuItem
{
    Menu menu;
    int index;
    bool operator==(const MenuItem &) const = default;
};

// A route ends in a command or clicks a menu item, so that a button and its
// menu item share one path.
using Target = std::variant<Command, MenuItem>;

// One route of the tool bar: a button (item empty) or a drop-down item.
struct ToolRoute
{
    QString button;
    QString item;
    Target target;
};

// Every route of the tool bar, buttons first in their order.
const QList<ToolRoute> &ToolBarRoutes();
// The route of a button click (item empty) or a drop-down item; none for
// keys that match no route.
std::optional<Target> ToolBarRoute(const QString &button, const QString &item = QString());

// The New command of the tool bar by the folder selected in the tree (read
// in both modes; the command itself chooses wizard or editor).
Command NewItem(const QString &folderKey);
// File > "&Open": by the wizard group's tag in wizard mode, else by the
// folder; none where nothing opens.
std::optional<Command> OpenItem(bool wizardMode, const QString &listBarTag,
                                const QString &folderKey);
// The command of a wizard link's tag; none for an empty or unknown tag.
std::optional<Command> WizardLink(const QString &tag);

} // namespace CommandRouting
