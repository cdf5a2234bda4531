#pragma once

#include "MailStore.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the mailbox's message list: a folder's index entries from the
// mail store, newest first, and the rows a receive session adds on top.
// Rows are read from the index as the view asks for them, so a folder of a
// million messages lists without a walk over its messages; the model keeps
// per row only its place in the shown order and its tick.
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
    void Clear();
    // Adds a row at the top: entry.status is the icon key, outcome the
    // Status column. False when a row with that id is listed.
    bool AddRow(const MailStoreEntry &entry, const QString &outcome);

    int RowOf(const QString &id) const; // -1 when absent
    QString IdAt(int row) const;
    QString StatusAt(int row) const; // the icon key
    void SetStatus(const QString &id, const QString &status);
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

private:
    struct AddedRow
    {
        MailStoreEntry entry;
        QString outcome;
    };

    // A row's source: below m_entries.size() an index entry, above it an
    // added row. Newer rows have larger sources.
    const MailStoreEntry &entryOf(qint32 source) const;
    QString textOf(qint32 source, int column) const;
    QString statusOf(qint32 source) const;
    const QHash<QString, qint32> &ids() const;
    void emitTicksChanged();

    QList<MailStoreEntry> m_entries; // shared with the store's index
    QList<AddedRow> m_added;
    QList<qint32> m_order;           // the sources in shown order
    QBitArray m_ticks;               // by source
    QHash<qint32, QString> m_status; // icon keys changed since the load
    // Id to source of the shown rows, made on the first lookup: a plain
    // load needs none.
    mutable QHash<QString, qint32> m_ids;
    mutable bool m_idsBuilt = false;
};
