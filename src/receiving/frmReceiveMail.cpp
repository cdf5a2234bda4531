#include "frmReceiveMail.h"

#include "AppPaths.h"
#include "LogFiles.h"
#include "MailStore.h"
#include "ReceiveClient.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "RemoveListFiles.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "frmMailBox.h"
#include "frmPassword.h"
#include "frmRuleTestReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Receive Mail");
constexpr qint64 kPopLogLimit = 60000;

// Every receive window, for the shut-down.
QList<QPointer<frmReceiveMail>> &windows()
{
    static QList<QPointer<frmReceiveMail>> list;
    return list;
}

// ImageList2: the message list's icons.
QIcon listIcon(const QString &key)
{
    if (key == QStringLiteral("Delete"))
        return QIcon::fromTheme(QStringLiteral("edit-delete"));
    if (key == QStringLiteral("Read"))
        return QIcon::fromTheme(QStringLiteral("mail-read"));
    return QIcon::fromTheme(QStringLiteral("mail-unread"));
}

} // namespace

std::function<void(const QString &, bool)> &frmReceiveMail::mainStatus()
{
    static std::function<void(const QString &, bool)> hook;
    return hook;
}

frmReceiveMail::frmReceiveMail(ReceiveClient *client, QWidget *parent)
    : QMainWindow(parent)
    , m_oPop3(client ? client : new Pop3ReceiveClient)
{
    setObjectName(QStringLiteral("frmReceiveMail"));
    setAttribute(Qt::WA_DeleteOnClose);
    ReceiveView &view = *this;
    m_session = std::make_unique<ReceiveSession>(*m_oPop3, view, m_host);
    connect(m_session.get(), &ReceiveSession::ReceiveMailDone, this,
            &frmReceiveMail::ReceiveMailDone);
    buildWindow();
    windows().append(this);
}

frmReceiveMail::~frmReceiveMail()
{
    if (m_frmMailBox)
        delete m_frmMailBox.data();
    windows().removeAll(nullptr);
    windows().removeAll(this);
}

frmMailBox *frmReceiveMail::ProgressWindow() const
{
    return m_frmMailBox;
}

void frmReceiveMail::buildWindow()
{
    tmrstart = new QTimer(this);
    tmrstart->setObjectName(QStringLiteral("tmrstart"));
    tmrstart->setSingleShot(true);
    tmrstart->setInterval(300);
    connect(tmrstart, &QTimer::timeout, this, &frmReceiveMail::tmrstart_Timer);

    tlbReceivedMail = addToolBar(QStringLiteral("Mailbox"));
    tlbReceivedMail->setObjectName(QStringLiteral("tlbReceivedMail"));
    tlbReceivedMail->setMovable(false);

    trwMailFolder = new QTreeWidget;
    trwMailFolder->setObjectName(QStringLiteral("trwMailFolder"));
    trwMailFolder->setHeaderHidden(true);
    trwMailFolder->setAccessibleName(QStringLiteral("Mail folders"));
    lvwMailList = new QTreeWidget;
    lvwMailList->setObjectName(QStringLiteral("lvwMailList"));
    lvwMailList->setAccessibleName(QStringLiteral("Messages"));
    lvwMailList->setRootIsDecorated(false);
    lvwMailList->setAlternatingRowColors(true);
    lswAttachments = new QListWidget;
    lswAttachments->setObjectName(QStringLiteral("lswAttachments"));
    lswAttachments->setAccessibleName(QStringLiteral("Attachments"));
    lswAttachments->setViewMode(QListView::ListMode);
    lswAttachments->setFlow(QListView::LeftToRight);
    lswAttachments->setMaximumHeight(lswAttachments->fontMetrics().height() * 2 + 8);
    webHTMLMsg = new QWidget;
    webHTMLMsg->setObjectName(QStringLiteral("webHTMLMsg"));
    webHTMLMsg->setAccessibleName(QStringLiteral("Message"));

    auto *viewer = new QWidget;
    auto *viewerLayout = new QVBoxLayout(viewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->addWidget(lswAttachments);
    viewerLayout->addWidget(webHTMLMsg, 1);
    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(lvwMailList);
    right->addWidget(viewer);
    auto *main = new QSplitter(Qt::Horizontal);
    main->addWidget(trwMailFolder);
    main->addWidget(right);
    main->setStretchFactor(1, 3);
    setCentralWidget(main);

    StatusBar1Panel1 = new QLabel;
    StatusBar1Panel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    StatusBar1Panel2 = new QLabel;
    StatusBar1Panel2->setObjectName(QStringLiteral("StatusBar1Panel2"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1Panel1, 1);
    statusBar()->addWidget(StatusBar1Panel2, 1);
    setTabOrder(trwMailFolder, lvwMailList);
    setTabOrder(lvwMailList, lswAttachments);
    resize(760, 520);
}

QString frmReceiveMail::GetMailingListFile(const QString &sListName) const
{
    if (!Catalog())
        return QString();
    const clsMailingListPtr list = Catalog()->GetMailingListsByName(sListName);
    return list ? list->FileLocation : QString();
}

bool frmReceiveMail::Form_Load()
{
    QString step = QStringLiteral("debug point 1");
    auto fail = [&](const QString &description) {
        ScreenPointer::setDefault();
        modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_Form_Load_Error: ") + description
                                  + QStringLiteral(". ") + step);
        if (!m_session->Schedule())
            UserDialogs::message(this, QMessageBox::Critical, kTitle, description);
        // The opener waits for the end of this request as for a session's.
        m_session->FinishWithoutSession();
        return false;
    };
    const clsAccountPtr account = Account();
    if (!account || !Catalog())
        return fail(QStringLiteral("The window has no account or catalog"));
    if (!QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("Temp"))))
        return fail(QStringLiteral("The folder Temp cannot be created"));

    auto *root = new QTreeWidgetItem(trwMailFolder, {QStringLiteral("Mailbox - ") + account->Name});
    root->setData(0, Qt::UserRole, QStringLiteral("RootMailbox"));
    root->setIcon(0, QIcon::fromTheme(QStringLiteral("mail-folder-inbox")));
    root->setExpanded(true);

    step = QStringLiteral("debug point 2");
    setWindowTitle(QStringLiteral("Receive Mail - ") + account->POPServer);

    step = QStringLiteral("debug point 3");
    clsPreference &preference = m_session->Preference();
    preference.GetSettings();
    m_sMailBoxPath = ReceivedTextFiles::MailBoxPath(account->Name);
    if (preference.SaveMail() != 0 && preference.DeleteMailCache() != 0)
        ReceivedTextFiles::PurgeMailCache(m_sMailBoxPath);

    step = QStringLiteral("debug point 5");
    m_session->setRemovedFile(RemoveListFiles::RemovedFilePath(*Catalog()));

    step = QStringLiteral("debug point 6");
    lvwMailList->setHeaderLabels({QStringLiteral("From"), QStringLiteral("To"),
                                  QStringLiteral("Subject"), QStringLiteral("Date"),
                                  QStringLiteral("Status")});
    const int fifth = qMax(60, lvwMailList->viewport()->width() / 5);
    for (int column = 0; column < 5; ++column)
        lvwMailList->setColumnWidth(column, column == 2 ? fifth * 2 : fifth);
    step = QStringLiteral("debug point 7");
    lvwMailList->setSortingEnabled(true);
    lvwMailList->sortByColumn(4, Qt::AscendingOrder);

    step = QStringLiteral("debug point 12");
    // A session of another window may be writing the protocol log now.
    if (!ReceiveSession::AnyRunning()) {
        modUtility::CloseLogFile(modUtility::LogFile::PopMail);
        modUtility::TrimLogFile(modUtility::LogFile::PopMail, kPopLogLimit);
    }
    step = QStringLiteral("debug point 13");
    if (!QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("MailBox"))))
        return fail(QStringLiteral("The folder MailBox cannot be created"));

    step = QStringLiteral("debug point 14");
    if (!m_session->Schedule() || preference.HideMailPopup() == 0)
        show();

    step = QStringLiteral("debug point 15");
    m_session->setMailBoxPath(m_sMailBoxPath);
    m_oMailStore = MailStore::ForFolder(m_sMailBoxPath, &ReceivedMailValues::SummarizeMessage);
    m_session->setMailStore(m_oMailStore);
    step = QStringLiteral("debug point 16");
    EnableToolbar(false);

    step = QStringLiteral("debug point 17");
    if (m_session->Schedule()) {
        tmrstart->start();
    } else {
        step = QStringLiteral("debug point 18");
        if (preference.ConfirmRetrieve() == 0
            || UserDialogs::message(this, QMessageBox::Information, kTitle,
                                    QStringLiteral("Do you want to receive mail now?"),
                                    QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes)
            tmrstart->start();
    }
    ScreenPointer::setDefault();
    return true;
}

void frmReceiveMail::tmrstart_Timer()
{
    tmrstart->stop();
    m_session->StartTask();
}

void frmReceiveMail::closeEvent(QCloseEvent *event)
{
    // A close by the user waits for the session; the shut-down does not.
    if (m_session->Busy() && event->spontaneous()) {
        event->ignore();
        return;
    }
    if (m_frmMailBox)
        delete m_frmMailBox.data();
    event->accept();
}

void frmReceiveMail::AskLogon(const QString &server, QString &user, QString &password)
{
    frmPassword prompt(this);
    prompt.setServer(server);
    prompt.setUsername(user);
    prompt.exec();
    user = prompt.Username();
    password = prompt.Password();
}

void frmReceiveMail::ProgressOpen()
{
    if (!m_frmMailBox) {
        m_frmMailBox = new frmMailBox(this);
        connect(m_frmMailBox, &frmMailBox::StopProcess, m_session.get(),
                &ReceiveSession::m_frmMailBox_StopProcess);
        if (const QScreen *screen = m_frmMailBox->screen()) {
            const QRect area = screen->availableGeometry();
            m_frmMailBox->move(area.center() - m_frmMailBox->rect().center());
        }
    }
    m_frmMailBox->BeginSession();
    m_frmMailBox->show();
}

void frmReceiveMail::ProgressConnect(const QString &text)
{
    if (m_frmMailBox)
        m_frmMailBox->lblConnect->setText(text);
}

void frmReceiveMail::ProgressStatus(const QString &text)
{
    if (m_frmMailBox)
        m_frmMailBox->lblStatus->setText(text);
}

void frmReceiveMail::ProgressTotal(qint32 total)
{
    if (m_frmMailBox)
        m_frmMailBox->setTotalMessage(total);
}

void frmReceiveMail::Progress(qint32 message)
{
    if (m_frmMailBox)
        m_frmMailBox->Progress(message);
}

void frmReceiveMail::ProgressError(qint32 code, const QString &text)
{
    if (m_frmMailBox)
        m_frmMailBox->ErrorDisplay(code, text);
}

void frmReceiveMail::ProgressClose()
{
    if (m_frmMailBox)
        m_frmMailBox->CloseForm();
}

void frmReceiveMail::SetStatusPanel(int panel, const QString &text)
{
    (panel == 1 ? StatusBar1Panel1 : StatusBar1Panel2)->setText(text);
}

void frmReceiveMail::SetMainStatus(const QString &text, bool picture)
{
    if (mainStatus())
        mainStatus()(text, picture);
}

bool frmReceiveMail::AddRow(const ReceivedRow &row)
{
    if (m_rowKeys.contains(row.key))
        return false;
    m_rowKeys.insert(row.key);
    auto *item = new QTreeWidgetItem(
        QStringList{row.from, row.recipients, row.subject, row.date, row.status});
    item->setData(0, Qt::UserRole, row.key);
    item->setIcon(0, listIcon(row.icon));
    lvwMailList->insertTopLevelItem(0, item);
    return true;
}

int frmReceiveMail::RowCount() const
{
    return lvwMailList->topLevelItemCount();
}

void frmReceiveMail::ShowFirstRow()
{
    if (QTreeWidgetItem *first = lvwMailList->topLevelItem(0))
        lvwMailList->setCurrentItem(first);
}

void frmReceiveMail::EnableToolbar(bool busy)
{
    tlbReceivedMail->setEnabled(!busy);
    lvwMailList->setEnabled(!busy);
}

void frmReceiveMail::ShowRuleTestReport(const QString &report)
{
    frmRuleTestReport dialog(this);
    dialog.txtReport->setPlainText(report);
    dialog.exec();
}

void frmReceiveMail::ShowRefusal(const QString &text)
{
    UserDialogs::message(this, QMessageBox::Information, kTitle, text);
}

void frmReceiveMail::RetrieveMessage(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                     const clsAccountPtr &account, qint16 nAction, bool ruleTest)
{
    Q_UNUSED(owner)
    if (!account)
        return;
    auto *window = new frmReceiveMail;
    window->setAccount(account);
    window->setCatalog(catalog);
    window->setSchedule(false);
    window->setAction(nAction);
    window->setTestRule(ruleTest);
    window->Form_Load();
}

std::function<void()> frmReceiveMail::ScheduleReceiveMail(const QSharedPointer<clsCatalog> &catalog,
                                                          const clsAccountPtr &account,
                                                          std::function<void()> done)
{
    QPointer<frmReceiveMail> window = new frmReceiveMail;
    window->setAccount(account);
    window->setCatalog(catalog);
    window->setSchedule(true);
    window->setAction(ReceiveSession::RetrieveNew);
    connect(window, &frmReceiveMail::ReceiveMailDone, window, [done] {
        if (done)
            done();
    });
    window->Form_Load();
    return [window] {
        if (window)
            delete window.data();
    };
}

void frmReceiveMail::UnloadMailBox()
{
    const QList<QPointer<frmReceiveMail>> open = windows();
    for (const QPointer<frmReceiveMail> &window : open) {
        if (window)
            delete window.data();
    }
}
