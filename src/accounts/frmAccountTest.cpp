/*
 * Shows an AccountTestRun in a fixed-size dialog built in code. The run holds all the test state;
 * each `changed` signal makes refresh() copy its pictures, texts, report, button states and
 * pointer shape into the widgets. The run starts on the first show. Esc and the close box are
 * refused while either part of the test is busy. The dialog tracks whether it set the hourglass
 * pointer so that it can restore the pointer when it is destroyed.
 */
#include "frmAccountTest.h"

#include "ScreenPointer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Every widget gets an object name so that it can be found by name with findChild.
QLabel *namedLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A hidden label that only holds a status picture.
QLabel *pictureStore(QWidget *parent, const char *name, QStyle::StandardPixmap which)
{
    QLabel *label = namedLabel(parent, name);
    // Uses the current style's standard icon at 32 by 32 pixels. The label is never shown;
    // picture() copies its pixmap into the two visible status labels.
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    label->hide();
    return label;
}

} // namespace

frmAccountTest::frmAccountTest(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Test Account Setting"));
    // A dialog with a title and a close box; the fixed-size hint goes with the fixed layout size
    // set at the end.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    imgOutbox = pictureStore(this, "imgOutbox", QStyle::SP_ArrowUp);
    imgInbox = pictureStore(this, "imgInbox", QStyle::SP_ArrowDown);
    imgCompleted = pictureStore(this, "imgCompleted", QStyle::SP_DialogApplyButton);
    imgFailed = pictureStore(this, "imgFailed", QStyle::SP_MessageBoxCritical);

    ImgSMTP = namedLabel(this, "ImgSMTP");
    imgPOP = namedLabel(this, "imgPOP");
    // A fixed size keeps the layout from shifting when a status label switches between an empty
    // pixmap (Picture::None) and a picture.
    for (QLabel *status : {ImgSMTP, imgPOP})
        status->setFixedSize(32, 32);
    lblSMTPDesc = namedLabel(this, "lblSMTPDesc");
    lblPopDesc = namedLabel(this, "lblPopDesc");
    for (QLabel *desc : {lblSMTPDesc, lblPopDesc}) {
        desc->setStyleSheet(QStringLiteral("color: blue"));
        desc->setWordWrap(true);
    }
    lblSMTPServer = namedLabel(this, "lblSMTPServer");
    lblSMTPServerAddress = namedLabel(this, "lblSMTPServerAddress");
    lblPopServer = namedLabel(this, "lblPopServer");
    lblPopServerAddress = namedLabel(this, "lblPopServerAddress");
    lblEmail = namedLabel(this, "lblEmail");
    lblEmailAddresss = namedLabel(this, "lblEmailAddresss");
    // Each caption label is the buddy of the label that shows its value.
    lblSMTPServer->setBuddy(lblSMTPServerAddress);
    lblPopServer->setBuddy(lblPopServerAddress);
    lblEmail->setBuddy(lblEmailAddresss);

    txtReport = new QPlainTextEdit(this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    // The scroll bar is always shown, so the report's width does not change as lines are added.
    txtReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtReport->setMinimumSize(460, 220);

    cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdStop, &QPushButton::clicked, this, &frmAccountTest::cmdStop_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAccountTest::cmdClose_Click);

    auto *status = new QGridLayout;
    status->addWidget(ImgSMTP, 0, 0);
    status->addWidget(lblSMTPDesc, 0, 1);
    status->addWidget(imgPOP, 1, 0);
    status->addWidget(lblPopDesc, 1, 1);
    status->setColumnStretch(1, 1);
    auto *servers = new QGridLayout;
    servers->addWidget(lblSMTPServer, 0, 0);
    servers->addWidget(lblSMTPServerAddress, 0, 1);
    servers->addWidget(lblPopServer, 1, 0);
    servers->addWidget(lblPopServerAddress, 1, 1);
    servers->addWidget(lblEmail, 2, 0);
    servers->addWidget(lblEmailAddresss, 2, 1);
    servers->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addLayout(servers);
    layout->addWidget(txtReport);
    layout->addLayout(buttons);
    // Fixes the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Restores the normal pointer if the last refresh left the hourglass on, for example when the
// dialog is destroyed while a part is still running.
frmAccountTest::~frmAccountTest()
{
    if (m_hourglass)
        ScreenPointer::setDefault();
}

// Blocks in exec() until the dialog closes; the run is destroyed together with the dialog.
void frmAccountTest::Run(QWidget *owner, const clsAccountPtr &account)
{
    frmAccountTest test(owner);
    test.setAccount(account);
    test.exec();
}

void frmAccountTest::setAccount(const clsAccountPtr &account)
{
    // Each call makes a new run in place of the old one. It must come before the dialog is shown,
    // because showEvent starts only the run that exists then.
    m_run = std::make_unique<AccountTestRun>(account);
    connect(m_run.get(), &AccountTestRun::changed, this, &frmAccountTest::refresh);
}

// The test starts only on the first show and only once an account has been set; m_started stops a
// later show from starting it again.
void frmAccountTest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started || !m_run)
        return;
    m_started = true;
    m_run->Start();
    // Shows the run's state at once, before its first `changed` signal arrives.
    refresh();
}

QPixmap frmAccountTest::picture(AccountTestRun::Picture which) const
{
    switch (which) {
    case AccountTestRun::Picture::Outgoing:
        return imgOutbox->pixmap();
    case AccountTestRun::Picture::Incoming:
        return imgInbox->pixmap();
    case AccountTestRun::Picture::Completed:
        return imgCompleted->pixmap();
    case AccountTestRun::Picture::Failed:
        return imgFailed->pixmap();
    case AccountTestRun::Picture::None:
        break;
    }
    // Picture::None and any other value clear the status picture.
    return {};
}

void frmAccountTest::refresh()
{
    // Reached only after setAccount, through the `changed` connection or from showEvent, so m_run
    // is set.
    const AccountTestRun &run = *m_run;
    ImgSMTP->setPixmap(picture(run.SmtpPicture()));
    imgPOP->setPixmap(picture(run.PopPicture()));
    lblSMTPDesc->setText(run.SmtpDesc());
    lblPopDesc->setText(run.PopDesc());
    // Server captions and addresses are filled only once the run reports them as shown; later
    // refreshes never clear them.
    if (run.ServersShown()) {
        lblPopServer->setText(QStringLiteral("Incoming Mail Sever:"));
        lblPopServerAddress->setText(run.Account().POPServer);
        lblSMTPServer->setText(QStringLiteral("SMTP Server:"));
        lblSMTPServerAddress->setText(run.Account().SMTPServer);
        lblEmail->setText(QStringLiteral("Email:"));
        lblEmailAddresss->setText(run.Account().UserEmail);
    }
    // The text is replaced only when the report has changed, so refreshes that only change a
    // picture or a button do not reset the view.
    if (m_shownReport != run.Report()) {
        m_shownReport = run.Report();
        // The report keeps CRLF line ends; they are turned into plain newlines for display, and
        // the stored report is left as it is.
        txtReport->setPlainText(
            QString(m_shownReport).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        // Scrolls to the end so that the newest step of the report is visible.
        txtReport->verticalScrollBar()->setValue(txtReport->verticalScrollBar()->maximum());
    }
    cmdStop->setEnabled(run.StopEnabled());
    cmdClose->setEnabled(run.CloseEnabled());
    // The pointer is changed only when the run's flag changes, so each setHourglass is matched by
    // one setDefault, here or in the destructor.
    if (run.Hourglass() != m_hourglass) {
        m_hourglass = run.Hourglass();
        if (m_hourglass)
            ScreenPointer::setHourglass();
        else
            ScreenPointer::setDefault();
    }
}

void frmAccountTest::cmdStop_Click()
{
    m_run->cmdStop_Click();
}

void frmAccountTest::cmdClose_Click()
{
    // Closes with Accepted. Whether this is possible is controlled through the button's enabled
    // state, which the run sets.
    QDialog::done(QDialog::Accepted);
}

void frmAccountTest::reject()
{
    // Esc does nothing while a part runs. With no run set, the dialog closes normally.
    if (!m_run || !m_run->Busy())
        QDialog::reject();
}

void frmAccountTest::closeEvent(QCloseEvent *event)
{
    // The title-bar close is ignored under the same rule as reject().
    if (m_run && m_run->Busy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
