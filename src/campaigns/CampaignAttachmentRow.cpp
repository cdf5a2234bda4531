/*
 * AttachmentListView is a wrapping left-to-right list whose height is whole lines of its items:
 * fitHeight works out a line height and the number of lines the items fill at the present width,
 * caps it at MostLines and stores it in m_height, which both size hints report. It reruns on each
 * resize and after each rebuild. The Delete key, focus and clicks become signals.
 * CampaignAttachmentRow pairs the list with its label, fills it from attachment entries with each
 * path stored behind KeyPrefix, and hides itself while there are none.
 */
#include "CampaignAttachmentRow.h"

#include "DialogParts.h"
#include "ListViewHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>

namespace {

// Past this many lines the list keeps its height and scrolls vertically.
constexpr int MostLines = 4;

} // namespace

AttachmentListView::AttachmentListView(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("lvwAttach"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows wrap instead, so no horizontal scrolling is needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(1);
    setIconSize(QSize(16, 16));
    // The fixed vertical policy makes the height come from sizeHint, that is, from m_height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With no items yet this gives one line plus the frame.
    fitHeight();
}

int AttachmentListView::lineCount() const
{
    // Counted as if the scroll bar showed, so a row is never cut off.
    const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    // An empty list still counts as one line, so the row never collapses to just its frame.
    int lines = 1;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        const int itemWidth = sizeHintForIndex(model()->index(i, 0)).width() + 2 * spacing();
        if (x > 0 && x + itemWidth > available) {
            ++lines;
            x = 0;
        }
        x += itemWidth;
    }
    return lines;
}

void AttachmentListView::fitHeight()
{
    // The line height is the largest of the first row's hint, the font height and the icon height,
    // plus spacing above and below.
    const int line =
        qMax(count() > 0 ? sizeHintForRow(0) : 0, qMax(fontMetrics().height(), iconSize().height()))
        + 2 * spacing();
    // For example 6 lines of 20 px with a 1 px frame give min(6, 4) * 20 + 2 = 82.
    const int height = qMin(lineCount(), MostLines) * line + 2 * frameWidth();
    // The layout is asked to update only on a change, so a resize that keeps the line count causes
    // no new layout pass.
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

QSize AttachmentListView::sizeHint() const
{
    return {QListWidget::sizeHint().width(), m_height};
}

QSize AttachmentListView::minimumSizeHint() const
{
    // A zero minimum width lets the list shrink sideways and wrap more lines.
    return {0, m_height};
}

void AttachmentListView::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    fitHeight();
}

void AttachmentListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        // Delete is consumed here and never reaches the base class.
        Q_EMIT deletePressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void AttachmentListView::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // The signal follows the base handling, so the focus has already moved.
    Q_EMIT activated();
}

void AttachmentListView::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    Q_EMIT activated();
}

CampaignAttachmentRow::CampaignAttachmentRow(QWidget *parent)
    : QWidget(parent)
    , lvwAttach(new AttachmentListView(this))
{
    setObjectName(QStringLiteral("AttachmentRow"));
    lblAttach = DialogParts::buddyLabel(QStringLiteral("Attach:"), lvwAttach, this, "lblAttach");
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(lblAttach, 0, Qt::AlignTop);
    row->addWidget(lvwAttach, 1);
    setVisible(false);
}

void CampaignAttachmentRow::rebuild(const QList<CampaignAttachments::Entry> &entries)
{
    // Clearing also drops the selection.
    lvwAttach->clear();
    const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon missing = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const CampaignAttachments::Entry &entry : entries) {
        auto *row = new QListWidgetItem(entry.missing ? missing : file, entry.display, lvwAttach);
        // selectedPaths strips the prefix by its length to get the path back.
        row->setData(modUtility::ListItemKeyRole, QString(KeyPrefix + entry.path));
        row->setToolTip(entry.missing ? QStringLiteral("File not found: ") + entry.path
                                      : entry.path);
    }
    lvwAttach->fitHeight();
    setVisible(!entries.isEmpty());
}

QStringList CampaignAttachmentRow::selectedPaths() const
{
    QStringList paths;
    for (const QListWidgetItem *row : lvwAttach->selectedItems())
        paths << row->data(modUtility::ListItemKeyRole).toString().mid(KeyPrefix.size());
    return paths;
}
