#pragma once

#include "ListViewHelpers.h"

#include <QString>
#include <QStringList>

// The files a campaign attaches to every message, in the order they were
// added; the campaign stores them as its AttachmentList (the paths joined by
// ","). A path is listed once, whatever its letter case.
class CampaignAttachments
{
public:
    struct Entry
    {
        QString path;
        // The file name and its size in parentheses ("price.pdf(2.5 KB)"),
        // or the name and "(missing)" for a stored file that is gone.
        QString display;
        bool missing = false;
    };

    // Adds a file the user chose; false, adding nothing, for an empty path,
    // a path naming no file or one already listed.
    bool Add(const QString &path);
    // Whether the stored list can keep the path: a "," would split it.
    static bool Storable(const QString &path);
    // Fills the list from a stored AttachmentList: each part trimmed, empty
    // parts and repeats skipped. A file that is gone stays listed, marked
    // missing, so an unmounted share does not lose it at the next save.
    void Populate(const QString &attachFile);
    // Removes the files of these paths; the others keep their order.
    void Remove(const QStringList &paths);

    const QList<Entry> &entries() const { return m_entries.items(); }
    bool isEmpty() const { return m_entries.count() == 0; }
    // The paths joined by ",", in list order; "" for none.
    QString AttachmentList() const;

    // The text a row shows for an existing file.
    static QString DisplayText(const QString &path);

private:
    bool add(const QString &path, bool keepMissing);

    KeyedCollection<Entry> m_entries;
};
