/*
 * Builds and drives the progress window of a mail retrieval. The constructor lays out fixed-size
 * widgets in twips, and the retrieval reports to it through Progress, UpdateProgress,
 * WarningDisplay and ErrorDisplay; CloseForm ends the session. Until m_closable is set, by
 * ErrorDisplay or CloseForm, both Hide and the close box only hide the window; after that they
 * close it, and WA_DeleteOnClose deletes it. Stop disables itself and emits StopProcess, and
 * BeginSession enables it again.
 */
#include "frmMailBox.h"

#include "LogFiles.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <limits>

namespace {

// The window is laid out in twips at 120 dots an inch, so its texts fit at
// the usual font sizes.
constexpr int kTwipsPerPixel = 12;
constexpr int kWidthTwips = 7035;

// Integer division truncates: 7035 twips give 586 pixels, and 375 give 31.
int px(int twips)
{
    return twips / kTwipsPerPixel;
}

template<typename Widget>
Widget *place(Widget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(px(left), px(top), px(width), px(height));
    return widget;
}

const QString kDetailClosed = QStringLiteral("Detail >>");
const QString kDetailOpen = QStringLiteral("<< Detail");

} // namespace

frmMailBox::frmMailBox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMailBox"));
    setWindowTitle(QStringLiteral("Retrieve message from Mail Box"));
    // Deleted when closed, but closeEvent lets a close through only once m_closable is set, so
    // before that the object survives being dismissed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    const QIcon animation = QIcon::fromTheme(QStringLiteral("mail-send-receive"),
                                             style()->standardIcon(QStyle::SP_BrowserReload));
    const QIcon error = QIcon::fromTheme(QStringLiteral("dialog-error"),
                                         style()->standardIcon(QStyle::SP_MessageBoxCritical));
    // imgAnimation and imgError share one place; the animation shows first, and ErrorDisplay swaps
    // it for the error icon.
    imgAnimation = place(new QLabel(this), "imgAnimation", 240, 180, 480, 480);
    imgAnimation->setPixmap(animation.pixmap(px(480)));
    // The filter lets a mouse press on the animation reveal the debug line, which starts hidden.
    imgAnimation->installEventFilter(this);
    imgError = place(new QLabel(this), "imgError", 240, 180, 480, 480);
    imgError->setPixmap(error.pixmap(px(480)));
    imgError->hide();
    lblConnect = place(new QLabel(this), "lblConnect", 1020, 180, 4275, 600);
    lblConnect->setWordWrap(true);
    lblConnect->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdHide =
        place(new QPushButton(QStringLiteral("&Hide"), this), "cmdHide", 5760, 180, 1095, 375);
    cmdStop =
        place(new QPushButton(QStringLiteral("&Stop"), this), "cmdStop", 5760, 690, 1095, 375);
    lblStatus = place(new QLabel(this), "lblStatus", 480, 840, 5115, 260);
    lblStatus->setAlignment(Qt::AlignCenter);
    cmdShowDetail =
        place(new QPushButton(kDetailClosed, this), "cmdShowDetail", 5760, 1200, 1095, 375);
    pbrProgress = place(new QProgressBar(this), "pbrProgress", 240, 1260, 5295, 255);
    pbrProgress->setTextVisible(false);
    lblDebugMsg = place(new QLabel(this), "lblDebugMsg", 240, 1620, 5295, 200);
    lblDebugMsg->hide();
    auto *dark = place(new QFrame(this), "linDark", 0, 1860, kWidthTwips, 15);
    dark->setFrameShape(QFrame::HLine);
    dark->setFrameShadow(QFrame::Sunken);
    auto *light = place(new QFrame(this), "linLight", 0, 1875, kWidthTwips, 15);
    light->setFrameShape(QFrame::HLine);
    light->setFrameShadow(QFrame::Plain);
    rtfErrorLog = place(new QPlainTextEdit(this), "rtfErrorLog", 120, 1980, 6795, 3315);
    rtfErrorLog->setReadOnly(true);

    connect(cmdShowDetail, &QPushButton::clicked, this, &frmMailBox::cmdShowDetail_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmMailBox::cmdStop_Click);
    connect(cmdHide, &QPushButton::clicked, this, &frmMailBox::cmdHide_Click);
    setTabOrder(cmdHide, cmdStop);
    setTabOrder(cmdStop, cmdShowDetail);
    setTabOrder(cmdShowDetail, rtfErrorLog);

    // Starts at the closed height, matching the button's initial "Detail >>" caption.
    setHeightTwips(ClosedHeightTwips);
}

void frmMailBox::setHeightTwips(int twips)
{
    // The height comes in twips with FrameTwips taken off before conversion; the width is always
    // kWidthTwips.
    setFixedSize(px(kWidthTwips), px(twips - FrameTwips));
}

void frmMailBox::setTotalMessage(qint32 total)
{
    // The bar runs to total + 1, but at the largest qint32 the + 1 would overflow, so the total
    // itself is used there.
    m_totalMessage = total;
    // A server may give any count, the largest number too.
    pbrProgress->setMaximum(total < std::numeric_limits<qint32>::max() ? total + 1 : total);
}

void frmMailBox::appendToErrorLog(const QString &line)
{
    // The first line is set as the whole text; later lines are appended as new paragraphs.
    if (rtfErrorLog->toPlainText().isEmpty())
        rtfErrorLog->setPlainText(line);
    else
        rtfErrorLog->appendPlainText(line);
    // Any logged line opens the detail pane so the user sees it; a pane that is already open stays
    // open.
    if (cmdShowDetail->text() == kDetailClosed)
        cmdShowDetail_Click();
}

void frmMailBox::ErrorDisplay(qint32 ErrCode, const QString &sErrDesc)
{
    appendToErrorLog(QStringLiteral("ErrCode: ") + QString::number(ErrCode) + QStringLiteral(", ")
                     + sErrDesc);
    lblConnect->setText(QStringLiteral("Some errors occurred while processing the requested "
                                       "task. Please review the list of errors below for more "
                                       "details."));
    lblStatus->clear();
    cmdStop->setEnabled(false);
    imgError->show();
    imgAnimation->hide();
    // From here on, Hide and the close box close the window instead of hiding it.
    m_closable = true;
}

void frmMailBox::WarningDisplay(const QString &text)
{
    appendToErrorLog(text);
}

void frmMailBox::setProgressValue(qint32 iMessage)
{
    // A value above the total leaves the bar as it was.
    if (iMessage <= m_totalMessage)
        pbrProgress->setValue(iMessage);
}

void frmMailBox::Progress(qint32 iMessage)
{
    setProgressValue(iMessage);
    lblStatus->setText(QStringLiteral("Checking ") + QString::number(iMessage)
                       + QStringLiteral(" of ") + QString::number(m_totalMessage)
                       + QStringLiteral(" ..."));
}

void frmMailBox::UpdateProgress(qint32 iMessage, qint32 iTotalMessage, qint32 Status)
{
    // The wording shows the total set by setTotalMessage, not the one passed here.
    Q_UNUSED(iTotalMessage)
    setProgressValue(iMessage);
    const QString i = QString::number(iMessage);
    const QString n = QString::number(m_totalMessage);
    QString text;
    // Status picks the wording: positive for messages, -1 for message IDs, below -1 for messages
    // without the trailing dots, and 0 for the message list.
    if (Status > 0)
        text = QStringLiteral("Please wait while retrieving message ") + i + QStringLiteral(" of ")
               + n + QStringLiteral(" ...");
    else if (Status == -1)
        text = QStringLiteral("Please wait while retrieving message ID ") + i
               + QStringLiteral(" of ") + n;
    else if (Status < -1)
        text = QStringLiteral("Please wait while retrieving message ") + i + QStringLiteral(" of ")
               + n;
    else
        text = QStringLiteral("Please wait while retrieving message list ") + i
               + QStringLiteral(" of ") + n;
    lblStatus->setText(text);
}

void frmMailBox::CloseForm()
{
    const QString stamp =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // The log's line breaks become CR LF before the text is written to the error log file.
    const QString errors = rtfErrorLog->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    // With anything logged, the window stays up with its Hide button turned into Close so the log
    // can be read; otherwise the unload is logged and the window closes and is deleted.
    if (!errors.isEmpty()) {
        modUtility::WriteErrorLog(QStringLiteral("frmMailBox_CloseForm: ErrorLog= ") + stamp
                                  + QStringLiteral("\r\n") + errors);
        m_closable = true;
        cmdHide->setText(QStringLiteral("Close"));
        // Kept open for a warning alone too: the session is over.
        cmdStop->setEnabled(false);
        return;
    }
    modUtility::WriteErrorLog(QStringLiteral("Unload frmMailBox ") + stamp);
    m_closable = true;
    close();
}

void frmMailBox::UpdateDebugMsg(const QString &sDebugMsg)
{
    lblDebugMsg->setText(sDebugMsg);
}

void frmMailBox::BeginSession()
{
    cmdStop->setEnabled(true);
}

void frmMailBox::cmdShowDetail_Click()
{
    if (cmdShowDetail->text() != kDetailOpen) {
        setHeightTwips(OpenHeightTwips);
        cmdShowDetail->setText(kDetailOpen);
    } else {
        setHeightTwips(ClosedHeightTwips);
        cmdShowDetail->setText(kDetailClosed);
    }
}

void frmMailBox::cmdStop_Click()
{
    cmdStop->setEnabled(false);
    // Stop disables itself at once, so the signal goes out at most once until BeginSession enables
    // it again.
    Q_EMIT StopProcess();
}

void frmMailBox::cmdHide_Click()
{
    if (m_closable)
        close();
    else
        hide();
}

void frmMailBox::closeEvent(QCloseEvent *event)
{
    if (m_closable) {
        event->accept();
        return;
    }
    // Before m_closable is set, the close box only hides the dialog, so WA_DeleteOnClose does not
    // delete it.
    event->ignore();
    hide();
}

bool frmMailBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgAnimation && event->type() == QEvent::MouseButtonPress)
        lblDebugMsg->show();
    // The event is passed on, so the press still reaches the label.
    return QDialog::eventFilter(watched, event);
}
