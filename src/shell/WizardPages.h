#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// What the pages of the main window's right pane show: the wizard page of
// each list-bar item with its command links, the tutorials page's help
// topics and the classic send-mail page's links.
namespace WizardPages {

constexpr int LinkCount = 6;
constexpr int ItemCount = 8;
// The list-bar item whose page opens the tracking window at every click.
constexpr int TrackingItem = 8;

// A command link of a wizard page; a hidden link has all three empty.
struct Link
{
    QString caption;
    QString tag;
    QString description;
    bool visible() const { return !caption.isEmpty(); }
};

struct Page
{
    QString tag; // the list bar's tag while the page is built
    QString title;
    QString description;
    std::array<Link, LinkCount> links; // lblLinks(1) to lblLinks(6)
};

// The page of list-bar item 1 to 8; none for another number.
std::optional<Page> ForItem(int item);

// Whether the page of the item must be built, given the tag of the page
// built now (compared without regard to case).
bool NeedsBuilding(int item, const QString &listBarTag);

// A help topic link of the tutorials page.
struct Tip
{
    int index; // lblTips(Index)
    QString caption;
    qint32 topic;
    QString page; // the help page of the topic, in the help folder
};

// In their order on the page, from top to bottom.
const QList<Tip> &Tips();
// The topic of lblTips(index); none for another index.
std::optional<qint32> TopicForTip(int index);
// The help page of a topic; none for a topic no link names.
std::optional<QString> PageForTopic(qint32 topic);

// A link of the classic send-mail page: the folder it opens (none for the
// first, which makes a new campaign) and what the folder holds.
struct ClassicItem
{
    QString caption;
    std::optional<QString> folderKey;
    QString explanation;
};

// lblClassicItems(0) to lblClassicItems(4).
const QList<ClassicItem> &ClassicItems();

} // namespace WizardPages
