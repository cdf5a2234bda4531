#pragma once

#include "MailStore.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The rows of the mailbox's message list: a folder's index entries from the
// mail store, newest first, and the rows a receive session adds on top.
// Rows are read from the index as the view asks for them, so a folder of a
// million messages lists without a walk over its messages; the model keeps
// per row only its place in the shown order and its tick. A folder loaded
// from the store shows its first screen of rows at once and the rest a
// slice at a time, the event loop turning between slices.
//
// Columns: From, To, Subject, Date, Status (the receive session's outcome,
// empty for stored rows). The first column carries the tick and the icon of
// the read state: "Unread", "Read" or "Delete", from the message's
// X-Mail-Status value ("Unread" for an empty or unknown one).
class MailListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // A drag from the list carries this type with an empty payload: a drop
    // target acts on the list's selected rows.
    static constexpr const char *DragMimeType = "application/x-vevivade-mail-rows";

    enum Column { From, To, Subject, Date, Status, ColumnCount };

    explicit MailListModel(QObject *parent = nullptr);

    // Shows a folder's entries (in the order added, as the store keeps
    // them) newest first, with no ticks; the rows added before are dropped.
    void SetEntries(const QList<MailStoreEntry> &entries);
    // Shows a folder of the store newest first, as SetEntries does, reading
    // its index a slice at a time. The folder's count, or -1 when it cannot
    // be read (the list is then empty).
    qsizetype Load(const QSharedPointer<MailStore> &store, const QString &folder);
    bool IsLoading() const { return m_loading; }
    // Reads the rest of a folder being loaded now: for a command on all rows.
    void FinishLoading();
    void Clear();
    // Adds a row at the top: entry.status is the icon key, outcome the
    // Status column. False when a row with that id is listed.
    bool AddRow(const MailStoreEntry &entry, const QString &outcome);

    int RowOf(const QString &id) const; // -1 when absent
    QString IdAt(int row) const;
    QString StatusAt(int row) const; // the icon key
    void SetStatus(const QString &id, const QString &status);
    // The Status column of a row (the Remove command writes it).
    void SetOutcome(const QString &id, const QString &outcome);
    void RemoveIds(const QStringList &ids);

    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    // Ticks or unticks every row; with a status, ticks only the rows of
    // that icon key (without regard to case) and leaves the others.
    void TickAll(bool ticked);
    void TickStatus(const QString &status);
    QStringList TickedIds() const;

    // The icon key of an X-Mail-Status value.
    static QString IconKey(const QString &mailStatus);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorts the shown rows by a column's text without regard to case; rows
    // of equal text keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

Q_SIGNALS:
    // The user ticked a row (not an untick, not a tick command).
    void RowTicked(int row);
    // A folder being loaded is listed whole.
    void Loaded();

private:
    struct AddedRow
    {
        MailStoreEntry entry;
        QString outcome;
    };

    // A row's source: from 0 an index entry, below 0 an added row (-1 the
    // first), so entries read later never take an added row's source.
    const MailStoreEntry &entryOf(qint32 source) const;
    bool tickOf(qint32 source) const;
    void setTick(qint32 source, bool ticked);
    // Adds the next slice of the folder being loaded; false when it was the last.
    bool readSlice(qsizetype count);
    // Reads slices for a while at the event loop's next turn.
    void scheduleSlices();
    void stopLoading();
    // Drops the rows read from the store, keeping the added ones.
    void dropStoredRows();
    QString textOf(qint32 source, int column) const;
    QString statusOf(qint32 source) const;
    const QHash<QString, qint32> &ids() const;
    void emitTicksChanged();

    QList<MailStoreEntry> m_entries; // shared with the store's index
    QList<AddedRow> m_added;
    QList<qint32> m_order;           // the sources in shown order
    QBitArray m_ticks;               // by source
    QBitArray m_addedTicks;          // by added row
    QHash<qint32, QString> m_status; // icon keys changed since the load
    // Status texts written since the load.
    QHash<qint32, QString> m_outcomes;
    // Id to source of the shown rows, made on the first lookup: a plain
    // load needs none.
    mutable QHash<QString, qint32> m_ids;
    mutable bool m_idsBuilt = false;
    // The folder being loaded: the place its next slice ends before, and
    // what the store said of moved entries when the load began.
    QSharedPointer<MailStore> m_store;
    QString m_folder;
    qsizetype m_before = -1;
    quint64 m_moves = 0;
    bool m_loading = false;
    quint64 m_loads = 0; // counts the loads begun and ended
};
