/*
 * Shows a pale yellow strip of up to three badges, for priority, filter and email tracking, each a
 * frame with an icon and a caption made by badge(). Three labels that are never shown hold the
 * high, normal and low arrow pictures, and apply copies the one matching the priority into the
 * visible priority icon. apply also sets each badge's visibility and the strip's own. The filter
 * caption acts as a link: the strip's event filter turns a left-button release on it into the
 * lblFilter_Click signal.
 */
#include "CampaignBadgeStrip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace {

constexpr int PictureSize = 16;

QLabel *picture(const QString &name, QStyle::StandardPixmap standard, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(parent->style()->standardIcon(standard).pixmap(PictureSize));
    return label;
}

} // namespace

CampaignBadgeStrip::CampaignBadgeStrip(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // Fixed colours keep the caption readable against the pale yellow background whatever the
    // theme is.
    colours.setColor(QPalette::Window, QColor(255, 255, 225));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A hidden strip keeps its space, so the layout around it does not shift when badges come and
    // go.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);

    imgPriorityHigh = picture(QStringLiteral("imgPriorityHigh"), QStyle::SP_ArrowUp, this);
    imgPriorityNormal = picture(QStringLiteral("imgPriorityNormal"), QStyle::SP_ArrowRight, this);
    imgPriorityLow = picture(QStringLiteral("imgPriorityLow"), QStyle::SP_ArrowDown, this);
    // These labels only hold pictures for apply to copy; they are never placed in the layout.
    for (QLabel *hidden : {imgPriorityHigh, imgPriorityNormal, imgPriorityLow})
        hidden->hide();

    picPriority = badge(QStringLiteral("Priority"), imgPriority, lblPriority,
                        QStringLiteral("Normal Priority"));
    // The priority badge starts with the normal picture, matching its caption.
    imgPriority->setPixmap(imgPriorityNormal->pixmap());
    picFilter =
        badge(QStringLiteral("Filter"), imgFilter, lblFilter, QStringLiteral("Filter apply"));
    imgFilter->setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(PictureSize));
    lblFilter->setCursor(Qt::PointingHandCursor);
    lblFilter->setToolTip(QStringLiteral("Options..."));
    // The strip watches the caption's events itself; see eventFilter.
    lblFilter->installEventFilter(this);
    picTrackingEmail = badge(QStringLiteral("TrackingEmail"), imgTrackingEmail, lblTrackingEmail,
                             QStringLiteral("Email Tracking"));
    imgTrackingEmail->setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(PictureSize));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(12);
    // Every badge starts hidden until apply decides.
    for (QFrame *each : {picPriority, picFilter, picTrackingEmail}) {
        each->hide();
        row->addWidget(each);
    }
    row->addStretch(1);
}

// The image and caption pointers are set through references so the caller's members receive them;
// object names join "pic", "img" or "lbl" to the name, as "picFilter".
QFrame *CampaignBadgeStrip::badge(const QString &name, QLabel *&image, QLabel *&caption,
                                  const QString &text)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("pic") + name);
    image = new QLabel(frame);
    image->setObjectName(QStringLiteral("img") + name);
    caption = new QLabel(text, frame);
    caption->setObjectName(QStringLiteral("lbl") + name);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(image);
    layout->addWidget(caption);
    return frame;
}

void CampaignBadgeStrip::apply(const CampaignBadges::Badges &badges)
{
    using CampaignBadges::PriorityImage;
    // Without a priority entry the priority badge keeps its earlier picture, caption and
    // visibility.
    if (badges.priority) {
        // Any image other than High or Low maps to the normal picture.
        const QLabel *source = badges.priority->image == PriorityImage::High  ? imgPriorityHigh
                               : badges.priority->image == PriorityImage::Low ? imgPriorityLow
                                                                              : imgPriorityNormal;
        imgPriority->setPixmap(source->pixmap());
        lblPriority->setText(badges.priority->caption);
        picPriority->setVisible(badges.priority->shown);
    }
    picFilter->setVisible(badges.filter);
    picTrackingEmail->setVisible(badges.tracking);
    // The strip's own visibility comes from stripShown, apart from the badge settings above.
    setVisible(badges.stripShown());
}

void CampaignBadgeStrip::hideFilter()
{
    // Only the filter badge is hidden; the strip keeps its visibility even if no badge is left
    // showing.
    picFilter->hide();
}

bool CampaignBadgeStrip::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release counts; presses and other buttons pass on, and returning true
    // stops the release from reaching the label.
    if (watched == lblFilter && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Q_EMIT lblFilter_Click();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
