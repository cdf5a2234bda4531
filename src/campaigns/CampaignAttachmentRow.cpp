#include "CampaignAttachmentRow.h"

#include "DialogParts.h"
#include "ListViewHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

namespace {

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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_height = wantedHeight();
}

int AttachmentListView::wantedHeight() const
{
    const int line =
        qMax(fontMetrics().height(), iconSize().height() > 0 ? iconSize().height() : 16)
        + 2 * spacing() + 2;
    const int contents = count() > 0 ? contentsSize().height() : line;
    return qBound(line, contents, MostLines * line) + 2 * frameWidth();
}

QSize AttachmentListView::sizeHint() const
{
    return {QListWidget::sizeHint().width(), m_height};
}

QSize AttachmentListView::minimumSizeHint() const
{
    return {0, m_height};
}

void AttachmentListView::updateGeometries()
{
    QListWidget::updateGeometries();
    const int height = wantedHeight();
    if (height != m_height) {
        m_height = height;
        updateGeometry();
    }
}

void AttachmentListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT deletePressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void AttachmentListView::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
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
    lvwAttach->clear();
    const QIcon file = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon missing = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const CampaignAttachments::Entry &entry : entries) {
        auto *row = new QListWidgetItem(entry.missing ? missing : file, entry.display, lvwAttach);
        row->setData(modUtility::ListItemKeyRole, QString(KeyPrefix + entry.path));
        row->setToolTip(entry.missing ? QStringLiteral("File not found: ") + entry.path
                                      : entry.path);
    }
    setVisible(!entries.isEmpty());
}

QStringList CampaignAttachmentRow::selectedPaths() const
{
    QStringList paths;
    for (const QListWidgetItem *row : lvwAttach->selectedItems())
        paths << row->data(modUtility::ListItemKeyRole).toString().mid(KeyPrefix.size());
    return paths;
}
