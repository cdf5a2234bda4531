#pragma once

#include <QString>

// One edit of a list file asked for by received mail or a message rule.
struct ListWrite
{
    // AppendUnlessListed appends only when no line of the list is that
    // record already, so an edit made again cannot add it twice.
    enum class Kind { Append, Remove, AppendUnlessListed };

    Kind kind = Kind::Append;
    QString path;
    // Append: the record line, already one clean line. Remove: one address.
    QString text;
};

// Keeps list edits away from a list that is being sent. The sending engine
// holds the guard of a list file from the moment it opens the list until it
// has let go of it (after rebuilding it, when a send rule does that); an
// edit that comes meanwhile would be lost in the rebuild, so it is queued
// in a file of its own and applied, in the order the edits came, once the
// last holder lets go. Queued edits outlive a crash: whatever is still
// queued is applied before the next edit of the same list and by
// ApplyPending at start-up. The guard works within one run of the program.
class ListWriteGuard
{
public:
    explicit ListWriteGuard(const QString &listPath);
    ~ListWriteGuard();
    ListWriteGuard(const ListWriteGuard &) = delete;
    ListWriteGuard &operator=(const ListWriteGuard &) = delete;

    static bool IsHeld(const QString &listPath);

    // Makes the edit now, or queues it while the list is held. A failure is
    // written to the error log under the edit's own heading; nothing is
    // shown. A caller that reports failures itself passes error: it then
    // gets the reason with false, and nothing is logged.
    static bool Submit(const ListWrite &write, QString *error = nullptr);

    // Applies the edits that an earlier run queued and never applied.
    static void ApplyPending();

    // The folder of the queues, one file per held list.
    static QString QueueFolder();

private:
    QString m_key;
};
