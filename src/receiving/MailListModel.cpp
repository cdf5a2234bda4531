/*
 * A table model of one folder's messages, newest first, read from a MailStore in slices so that
 * large folders list without blocking the window. Rows point through m_order to a source number: n
 * ≥ 0 is m_entries[n], read from the store, and -n-1 is m_added[n], a row put on top by AddRow.
 * Ticks, status overrides and written outcomes are kept per source, so they follow a row through
 * sorts and removals. Load reads a first slice at once and then timer turns of about 20 ms read
 * the rest; RemoveIds, TickAll, TickStatus and sort call FinishLoading first because they need
 * every row. m_loads counts loads, so a scheduled turn from an earlier load does nothing.
 */
#include "MailListModel.h"

#include "ImageLists.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QMimeData>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

const QString kUnread = QStringLiteral("Unread");
const QString kRead = QStringLiteral("Read");
const QString kDelete = QStringLiteral("Delete");
// The first slice of a folder: more rows than a screen shows.
constexpr qsizetype kFirstSlice = 200;
// The size of each later slice; several may be read in one 20 ms turn.
constexpr qsizetype kSlice = 2000;
// How long the slices read at a turn may take before the window answers again.
constexpr qint64 kSliceMs = 20;

// ImageList2: the icons by key, made once.
QIcon iconFor(const QString &key)
{
    static const QIcon unread = ImageLists::MailListImage(kUnread);
    static const QIcon read = ImageLists::MailListImage(kRead);
    static const QIcon deleted = ImageLists::MailListImage(kDelete);
    // Any key other than Read or Delete gets the unread icon.
    if (key == kRead)
        return read;
    if (key == kDelete)
        return deleted;
    return unread;
}

} // namespace

MailListModel::MailListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

QString MailListModel::IconKey(const QString &mailStatus)
{
    // Trimmed and compared without case: "  READ " gives "Read", while an empty or unknown status
    // gives "Unread".
    const QString value = mailStatus.trimmed();
    if (value.compare(kRead, Qt::CaseInsensitive) == 0)
        return kRead;
    if (value.compare(kDelete, Qt::CaseInsensitive) == 0)
        return kDelete;
    return kUnread;
}

void MailListModel::SetEntries(const QList<MailStoreEntry> &entries)
{
    // Stopping first keeps a pending slice turn from appending rows of the old folder to the new
    // list.
    stopLoading();
    beginResetModel();
    m_entries = entries;
    // Sources are numbered again from zero, so the added rows and every map keyed by source are
    // cleared with them.
    m_added.clear();
    m_addedTicks.clear();
    m_status.clear();
    m_outcomes.clear();
    m_ids.clear();
    m_idsBuilt = false;
    m_order.resize(entries.size());
    // Newest first: the store keeps them in the order added.
    for (qsizetype row = 0; row < m_order.size(); ++row)
        m_order[row] = qint32(entries.size() - 1 - row);
    m_ticks = QBitArray(entries.size());
    endResetModel();
}

void MailListModel::Clear()
{
    SetEntries({});
}

qsizetype MailListModel::Load(const QSharedPointer<MailStore> &store, const QString &folder)
{
    SetEntries({});
    // -1 for no store or a failed first read; the list is then left empty and not loading.
    if (!store)
        return -1;
    // This read checks that the folder can be read and records its move count; readSlice then asks
    // for the same slice again from m_before = -1.
    const MailStore::Slice first = store->EntriesBefore(folder, -1, kFirstSlice);
    if (!first.ok)
        return -1;
    m_store = store;
    m_folder = folder;
    m_moves = first.moves;
    m_before = -1;
    m_loading = true;
    // The first slice asked again costs nothing: the store keeps what it read.
    if (readSlice(kFirstSlice))
        scheduleSlices();
    return first.total;
}

void MailListModel::stopLoading()
{
    // Bumping the count makes any turn scheduled earlier return at once.
    ++m_loads;
    m_loading = false;
    m_store.reset();
}

bool MailListModel::readSlice(qsizetype count)
{
    if (!m_loading)
        return false;
    MailStore::Slice slice = m_store->EntriesBefore(m_folder, m_before, count);
    // When the move count differs, the saved position m_before no longer points at the same
    // entries.
    if (slice.ok && slice.moves != m_moves) {
        // Entries moved since the load began (a delete, a rebuilt index):
        // the places asked for are others now; read the folder again.
        dropStoredRows();
        m_moves = slice.moves;
        slice = m_store->EntriesBefore(m_folder, -1, count);
    }
    if (!slice.ok) {
        // What was read stays listed; the folder can tell no more.
        stopLoading();
        Q_EMIT Loaded();
        return false;
    }
    QList<MailStoreEntry> fresh;
    fresh.reserve(slice.entries.size());
    for (MailStoreEntry &entry : slice.entries) {
        // A row added on top while the folder was read may be stored by now.
        if (m_added.isEmpty() || !ids().contains(entry.id))
            fresh << std::move(entry);
    }
    if (!fresh.isEmpty()) {
        const auto row = int(m_order.size());
        beginInsertRows({}, row, row + int(fresh.size()) - 1);
        for (MailStoreEntry &entry : fresh) {
            const auto source = qint32(m_entries.size());
            // An unbuilt map is left alone; ids() builds it later from m_order, the new rows
            // included.
            if (m_idsBuilt)
                m_ids.insert(entry.id, source);
            m_entries << std::move(entry);
            m_order << source;
        }
        m_ticks.resize(m_entries.size());
        endInsertRows();
    }
    // slice.first is where the next, older slice ends; 0 or less means the folder's start has been
    // reached.
    m_before = slice.first;
    if (slice.first > 0)
        return true;
    stopLoading();
    Q_EMIT Loaded();
    return false;
}

void MailListModel::scheduleSlices()
{
    // A turn left over from a load before this one does nothing.
    QTimer::singleShot(0, this, [this, load = m_loads] {
        if (load != m_loads)
            return;
        QElapsedTimer clock;
        clock.start();
        bool more = m_loading;
        // Slices of 2000 are read until the folder is done or 20 ms have passed; the next turn
        // then waits behind the window's pending events.
        while (more && clock.elapsed() < kSliceMs)
            more = readSlice(kSlice);
        if (more)
            scheduleSlices();
    });
}

void MailListModel::FinishLoading()
{
    // Returns at once when not loading; otherwise it reads until readSlice reports nothing more.
    while (readSlice(std::numeric_limits<qint32>::max()))
        ;
}

void MailListModel::dropStoredRows()
{
    beginResetModel();
    // Only stored rows (source ≥ 0) go; added rows keep their order, ticks, statuses and outcomes,
    // because their negative sources stay valid.
    m_order.removeIf([](qint32 source) { return source >= 0; });
    m_entries.clear();
    m_ticks.clear();
    m_status.removeIf([](const auto &it) { return it.key() >= 0; });
    m_outcomes.removeIf([](const auto &it) { return it.key() >= 0; });
    m_ids.clear();
    m_idsBuilt = false;
    endResetModel();
}

bool MailListModel::AddRow(const MailStoreEntry &entry, const QString &outcome)
{
    // An empty id, or one already listed, adds nothing and returns false; calling ids() also makes
    // sure the map exists before the insert below.
    if (entry.id.isEmpty() || ids().contains(entry.id))
        return false;
    // The first added row gets -1, the second -2, and prepending puts the newest on row 0.
    const auto source = -qint32(m_added.size()) - 1;
    beginInsertRows({}, 0, 0);
    m_added.append({entry, outcome});
    m_order.prepend(source);
    m_addedTicks.resize(m_added.size());
    m_ids.insert(entry.id, source);
    endInsertRows();
    return true;
}

const MailStoreEntry &MailListModel::entryOf(qint32 source) const
{
    // Example: source -1 is m_added[0] and source -2 is m_added[1].
    return source >= 0 ? m_entries.at(source) : m_added.at(-source - 1).entry;
}

bool MailListModel::tickOf(qint32 source) const
{
    return source >= 0 ? m_ticks.testBit(source) : m_addedTicks.testBit(-source - 1);
}

void MailListModel::setTick(qint32 source, bool ticked)
{
    if (source >= 0)
        m_ticks.setBit(source, ticked);
    else
        m_addedTicks.setBit(-source - 1, ticked);
}

QString MailListModel::statusOf(qint32 source) const
{
    const auto changed = m_status.constFind(source);
    // A status set through SetStatus wins over the entry's stored status.
    return IconKey(changed != m_status.cend() ? *changed : entryOf(source).status);
}

QString MailListModel::textOf(qint32 source, int column) const
{
    const MailStoreEntry &entry = entryOf(source);
    switch (column) {
    case From:
        return entry.from;
    case To:
        return entry.recipients;
    case Subject:
        return entry.subject;
    case Date:
        return entry.date;
    case Status:
        // An outcome from SetOutcome wins; otherwise an added row shows the outcome it came with,
        // and a stored row shows nothing.
        if (const auto written = m_outcomes.constFind(source); written != m_outcomes.cend())
            return *written;
        return source >= 0 ? QString() : m_added.at(-source - 1).outcome;
    default:
        return QString();
    }
}

const QHash<QString, qint32> &MailListModel::ids() const
{
    // Built from m_order on first use. If one id appears twice, the later row in shown order wins,
    // because QHash::insert replaces the earlier value.
    if (!m_idsBuilt) {
        m_ids.reserve(m_order.size());
        for (const qint32 source : m_order)
            m_ids.insert(entryOf(source).id, source);
        m_idsBuilt = true;
    }
    return m_ids;
}

int MailListModel::RowOf(const QString &id) const
{
    // A scan in shown order: the row asked for is mostly near the top (the
    // first row after a load, a row just added), and showing a folder's
    // first message needs no map of all its ids.
    for (qsizetype row = 0; row < m_order.size(); ++row) {
        // Only rows read so far are searched: no loading is finished here, and an id not yet read
        // gives -1.
        if (entryOf(m_order.at(row)).id == id)
            return int(row);
    }
    return -1;
}

QString MailListModel::IdAt(int row) const
{
    return row >= 0 && row < m_order.size() ? entryOf(m_order.at(row)).id : QString();
}

QString MailListModel::StatusAt(int row) const
{
    return row >= 0 && row < m_order.size() ? statusOf(m_order.at(row)) : QString();
}

void MailListModel::SetStatus(const QString &id, const QString &status)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    // Kept by source, so the status stays with the message after a sort.
    m_status.insert(m_order.at(row), IconKey(status));
    const QModelIndex changed = index(row, From);
    Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
}

void MailListModel::SetOutcome(const QString &id, const QString &outcome)
{
    const int row = RowOf(id);
    if (row < 0)
        return;
    m_outcomes.insert(m_order.at(row), outcome);
    const QModelIndex changed = index(row, Status);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void MailListModel::RemoveIds(const QStringList &ids)
{
    // One pass to find the rows, then each run of neighbouring rows goes at
    // once: deleting many of a large folder's rows stays quick.
    FinishLoading();
    QSet<qint32> sources;
    for (const QString &id : ids) {
        const auto found = this->ids().constFind(id);
        if (found != this->ids().cend())
            sources.insert(*found);
    }
    // Ids that are not listed are ignored; none listed means no model signals.
    if (sources.isEmpty())
        return;
    QList<int> rows;
    for (int row = 0; row < m_order.size(); ++row) {
        if (sources.contains(m_order.at(row)))
            rows << row;
    }
    // Runs are removed from the last row up, so the row numbers of earlier runs stay valid.
    // Example: rows [2, 3, 4, 7] give one removal of 7, then one of 2 to 4.
    for (qsizetype last = rows.size() - 1; last >= 0;) {
        qsizetype first = last;
        while (first > 0 && rows.at(first - 1) == rows.at(first) - 1)
            --first;
        beginRemoveRows({}, rows.at(first), rows.at(last));
        for (qsizetype i = first; i <= last; ++i)
            m_ids.remove(entryOf(m_order.at(rows.at(i))).id);
        // Only m_order and the id map shrink; the entries stay, so every other row's source keeps
        // its meaning.
        m_order.remove(rows.at(first), last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

bool MailListModel::IsTicked(int row) const
{
    return row >= 0 && row < m_order.size() && tickOf(m_order.at(row));
}

void MailListModel::SetTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_order.size())
        return;
    setTick(m_order.at(row), ticked);
    const QModelIndex changed = index(row, From);
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
}

void MailListModel::emitTicksChanged()
{
    if (!m_order.isEmpty())
        Q_EMIT dataChanged(index(0, From), index(int(m_order.size()) - 1, From),
                           {Qt::CheckStateRole});
}

void MailListModel::TickAll(bool ticked)
{
    FinishLoading();
    for (const qint32 source : std::as_const(m_order))
        setTick(source, ticked);
    emitTicksChanged();
}

void MailListModel::TickStatus(const QString &status)
{
    FinishLoading();
    for (const qint32 source : std::as_const(m_order)) {
        // Rows with the given status are ticked; no row is unticked here.
        if (statusOf(source).compare(status, Qt::CaseInsensitive) == 0)
            setTick(source, true);
    }
    emitTicksChanged();
}

QStringList MailListModel::TickedIds() const
{
    QStringList ticked;
    // Only listed rows in shown order count, so a removed row whose bit is still set is not
    // reported.
    for (const qint32 source : m_order) {
        if (tickOf(source))
            ticked << entryOf(source).id;
    }
    return ticked;
}

int MailListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int MailListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MailListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.size())
        return {};
    const qint32 source = m_order.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return textOf(source, index.column());
    case Qt::DecorationRole:
        return index.column() == From ? QVariant(iconFor(statusOf(source))) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return index.column() == From ? QVariant(statusOf(source)) : QVariant();
    case Qt::CheckStateRole:
        return index.column() == From ? QVariant(tickOf(source) ? Qt::Checked : Qt::Unchecked)
                                      : QVariant();
    default:
        return {};
    }
}

bool MailListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != From)
        return false;
    // Only Qt::Checked ticks; Qt::PartiallyChecked counts as unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    SetTicked(index.row(), ticked);
    // RowTicked is emitted only for a tick the user sets, not for an untick.
    if (ticked)
        Q_EMIT RowTicked(index.row());
    return true;
}

Qt::ItemFlags MailListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell is drag-enabled, so a drag can start from any column.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == From)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant MailListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList headers = {QStringLiteral("From"), QStringLiteral("To"),
                                        QStringLiteral("Subject"), QStringLiteral("Date"),
                                        QStringLiteral("Status")};
    return headers.value(section);
}

void MailListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const auto before = [&](qint32 left, qint32 right) {
        const int compared =
            textOf(left, column).compare(textOf(right, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    };
    // A folder's load sorts by the Status column, which no stored row has
    // until a command writes it: every row is equal and keeps its place.
    if (column == Status && m_added.isEmpty() && m_outcomes.isEmpty())
        return;
    FinishLoading();
    // An order that is already sorted skips the layout signals and the remapping of persistent
    // indexes.
    if (std::is_sorted(m_order.cbegin(), m_order.cend(), before))
        return;
    const QModelIndexList persistent = persistentIndexList();
    QList<qint32> sources;
    sources.reserve(persistent.size());
    // Each persistent index's source is recorded before sorting, so its new row can be found
    // afterwards.
    for (const QModelIndex &index : persistent)
        sources << m_order.at(index.row());

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // stable_sort keeps rows that compare equal in their current order; the comparison ignores
    // case.
    std::stable_sort(m_order.begin(), m_order.end(), before);
    if (!persistent.isEmpty()) {
        QHash<qint32, int> rows;
        rows.reserve(sources.size());
        for (const qint32 source : std::as_const(sources))
            rows.insert(source, -1);
        for (int row = 0; row < m_order.size(); ++row) {
            const auto found = rows.find(m_order.at(row));
            if (found != rows.end())
                *found = row;
        }
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i)
            moved << index(rows.value(sources.at(i)), persistent.at(i).column());
        changePersistentIndexList(persistent, moved);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList MailListModel::mimeTypes() const
{
    return {QString::fromLatin1(DragMimeType)};
}

QMimeData *MailListModel::mimeData(const QModelIndexList &indexes) const
{
    Q_UNUSED(indexes)
    auto *data = new QMimeData;
    // The data is empty: the type alone marks the drag, and the tree reads the ids from the list's
    // selection when they are dropped.
    data->setData(QString::fromLatin1(DragMimeType), QByteArray());
    return data;
}

Qt::DropActions MailListModel::supportedDragActions() const
{
    // Move only, matching the MoveAction the tree sets on the drag and drop events it accepts.
    return Qt::MoveAction;
}
