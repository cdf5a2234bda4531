#pragma once

#include "CampaignAttachments.h"

#include <QListWidget>
#include <QWidget>

class QLabel;

// The campaign editor's list of attachments: the rows flow left to right
// and wrap, and the list grows by whole lines up to four, then scrolls.
class AttachmentListView : public QListWidget
{
    Q_OBJECT

public:
    explicit AttachmentListView(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Sets the height for the rows as they flow at the present width.
    void fitHeight();

Q_SIGNALS:
    // The Delete key; other keys move and select as usual.
    void deletePressed();
    // The list took the focus or was clicked.
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int lineCount() const;

    int m_height = 0;
};

// The attachment row of the campaign editor's header: "Attach:" and the
// list, shown only while there are attachments.
class CampaignAttachmentRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto KeyPrefix = QLatin1StringView("Key=");

    explicit CampaignAttachmentRow(QWidget *parent = nullptr);

    // Rebuilds the rows from the entries (the selection goes) and shows the
    // row while there is one.
    void rebuild(const QList<CampaignAttachments::Entry> &entries);
    // The paths of the selected rows.
    QStringList selectedPaths() const;

    QLabel *lblAttach = nullptr;
    AttachmentListView *lvwAttach = nullptr;
};
