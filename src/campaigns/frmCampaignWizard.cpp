/*
 * Runs the nine-page modal wizard that opens or starts an email campaign and then sends or saves
 * it. Each page's controls are member widgets: pages() reads them all into a
 * CampaignWizardRules::Pages and showPages writes one back, while CampaignWizardRules checks a
 * page and copies the result into the campaign object m_object. Next validates the current page,
 * then LeavePage loads what that page chose into m_object before SetStep moves on. On the last
 * page, Next stores through Savechanges and, for Send Now, queues the campaign. Starting with a
 * campaign skips page 1, and Back never goes below the start page.
 */
#include "frmCampaignWizard.h"

#include "CampaignChecks.h"
#include "CampaignFilterOptions.h"
#include "Clock.h"
#include "ColumnShares.h"
#include "DialogParts.h"
#include "ListViewHelpers.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "MessagePicker.h"
#include "PathHelpers.h"
#include "PersonaliseFields.h"
#include "ProgramInfo.h"
#include "RecipientSources.h"
#include "SendStatus.h"
#include "TextHelpers.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "clsFileController.h"
#include "clsRegister.h"
#include "frmMailingList.h"
#include "frmSelectAddress.h"
#include "frmSelectDefaultTemplate.h"
#include "frmSelectMessage.h"
#include "globals.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using CampaignWizardRules::Focus;
using CampaignWizardRules::PageCount;

namespace {

// Prefix of each campaign row's key; for example, id 42 gives "Mail_ID=42". LeavePage and
// DeleteSelectedCampaign read the id back with GetIDFromKey.
const QString CampaignKeyPrefix = QStringLiteral("Mail_ID=");

QLabel *wrapped(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QRadioButton *option(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(name);
    return button;
}

// A flat, report-style list: no branch decoration, and the whole row is shown as focused.
QTreeWidget *reportList(const QStringList &headers, const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(headers);
    return list;
}

// The Folder column's text. chkAllMail_Click removes Sent Items rows by matching "SentItem", so
// the two must agree. Other mail types show an empty folder.
QString folderName(qint32 mailType)
{
    switch (mailType) {
    case clsMail::Draft:
        return QStringLiteral("Draft");
    case clsMail::Outbox:
        return QStringLiteral("OutBox");
    case clsMail::SentItems:
        return QStringLiteral("SentItem");
    default:
        return QString();
    }
}

// Rows keep their key in column 0 under ListItemKeyRole. A null row gives an empty key.
QString keyOf(const QTreeWidgetItem *row)
{
    return row ? row->data(0, modUtility::ListItemKeyRole).toString() : QString();
}

} // namespace

frmCampaignWizard::frmCampaignWizard(const WindowFactory &factory, QWidget *parent)
    : WizardDialog(parent)
    , m_factory(factory)
{
    setObjectName(QStringLiteral("frmCampaignWizard"));
    setWindowTitle(QStringLiteral("Campaign Wizard"));
    setWindowFlags(DialogParts::FixedDialogFlags);

    // Every page is built here, so all member controls exist before Form_Load fills any of them.
    m_frame = std::make_unique<WizardFrame>(this, QPixmap(),
                                            QList<QWidget *>{makePage1(), makePage2(), makePage3(),
                                                             makePage4(), makePage5(), makePage6(),
                                                             makePage7(), makePage8(), makePage9()},
                                            QSize(560, 340));
    lblTitle = m_frame->lblTitle;
    cmdCancel = m_frame->cmdCancel;
    cmdCancel->setText(QStringLiteral("&Cancel"));
    cmdBack = m_frame->cmdBack;
    cmdNext = m_frame->cmdNext;

    // The step marks: a digit over a short bar each, at the banner's right.
    auto *marks = new QGridLayout;
    marks->setHorizontalSpacing(4);
    // One mark per page. lblStep and shaStep are indexed by step minus one, which
    // SwicthStepInterface relies on.
    for (int step = 1; step <= PageCount; ++step) {
        QLabel *digit = markLabel(step);
        auto *bar = new QFrame(m_frame->picTitle);
        bar->setObjectName(QStringLiteral("shaStep_%1").arg(step));
        bar->setFixedSize(14, 4);
        bar->setAutoFillBackground(true);
        // Its own colour, not the banner's white it would inherit.
        bar->setBackgroundRole(QPalette::Window);
        lblStep << digit;
        shaStep << bar;
        marks->addWidget(digit, 0, step - 1, Qt::AlignHCenter);
        marks->addWidget(bar, 1, step - 1, Qt::AlignHCenter);
    }
    // The banner's layout is taken to be a QHBoxLayout; the cast does not check this.
    static_cast<QHBoxLayout *>(m_frame->picTitle->layout())->addLayout(marks);

    // Next goes through cmdNext_Click, which reads the button's Tag to choose between moving on,
    // finishing and sending.
    connect(cmdNext, &QPushButton::clicked, this, &frmCampaignWizard::cmdNext_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmCampaignWizard::BackStep);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCampaignWizard::cmdCancel_Click);
}

QLabel *frmCampaignWizard::markLabel(int step)
{
    // Parented to the banner, so it is shown there and destroyed with it.
    auto *digit = new QLabel(QString::number(step), m_frame->picTitle);
    digit->setObjectName(QStringLiteral("lblStep_%1").arg(step));
    QFont bold = digit->font();
    bold.setBold(true);
    digit->setFont(bold);
    return digit;
}

// ---- Pages ----------------------------------------------------------------

QWidget *frmCampaignWizard::makePage1()
{
    auto *page = new QWidget;
    lvwCampaigns =
        reportList({QStringLiteral("To"), QStringLiteral("Subject"), QStringLiteral("Folder")},
                   "lvwCampaigns", page);
    // Lets eventFilter see the list's key releases, where Delete removes the selected campaign.
    lvwCampaigns->installEventFilter(this);
    new ColumnShares(lvwCampaigns, ColumnShares::Proportions({2, 1, 1}));
    auto *label =
        DialogParts::buddyLabel(QStringLiteral("Please select an email campaign you want to open:"),
                                lvwCampaigns, page, "lblSelectCampaign");
    chkAllMail =
        new QCheckBox(QStringLiteral("Show all email campaigns include the \"Sent Items\""), page);
    chkAllMail->setObjectName(QStringLiteral("chkAllMail"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(lvwCampaigns, 1);
    layout->addWidget(chkAllMail);
    connect(chkAllMail, &QCheckBox::clicked, this, &frmCampaignWizard::chkAllMail_Click);
    // A double-click acts as Next, including all of Next's checks.
    connect(lvwCampaigns, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (lvwCampaigns->topLevelItemCount() > 0)
            cmdNext_Click();
    });
    return page;
}

QWidget *frmCampaignWizard::makePage2()
{
    auto *page = new QWidget;
    auto *intro = wrapped(
        QStringLiteral("To start an email campaign, you need to have a mailing list(or contact "
                       "list). A mailing list contains the email addresses that you want your "
                       "message to be sent to. Please specify a mailing list you want to use with "
                       "this email campaign:"),
        "lblSelectSendTo", page);
    // pages() numbers the three options 1 to 3 in this order, and LeavePage uses that number to
    // choose MailTo.
    optSendToAddr[0] = option(QStringLiteral("I already have a mailing list, I want to send to my "
                                             "existing mailing list"),
                              QStringLiteral("optSendToAddr_1"), page);
    optSendToAddr[1] = option(QStringLiteral("I don't have a mailing list yet, I want to create a "
                                             "new mailing list manually:"),
                              QStringLiteral("optSendToAddr_2"), page);
    optSendToAddr[2] = option(QStringLiteral("I don't want to send to a mailing list, I just want "
                                             "to send to a single email address"),
                              QStringLiteral("optSendToAddr_3"), page);
    optSendToAddr[0]->setChecked(true);
    txtExistMailingList = new QLineEdit(page);
    txtExistMailingList->setObjectName(QStringLiteral("txtExistMailingList"));
    // Read-only because the list boxes are filled only by the Open and Create buttons; only the
    // single address is typed.
    txtExistMailingList->setReadOnly(true);
    cmdExistMailingList =
        DialogParts::button(QStringLiteral("Open..."), "cmdExistMailingList", page);
    auto *existLabel =
        wrapped(QStringLiteral("Please click the 'Open' button to select an existing "
                               "mailing list file. Your mailing list can be a plain "
                               "text file, MS Access, MS SQL, MS Outlook or XML "
                               "file:"),
                "lblExistMailingList", page);
    existLabel->setBuddy(txtExistMailingList);
    txtNewmailingList = new QLineEdit(page);
    txtNewmailingList->setObjectName(QStringLiteral("txtNewmailingList"));
    txtNewmailingList->setReadOnly(true);
    cmdNewMailingList = DialogParts::button(QStringLiteral("Create..."), "cmdNewMailingList", page);
    auto *newLabel = DialogParts::buddyLabel(
        QStringLiteral("Please click the 'Create' button to create a new mailing list:"),
        txtNewmailingList, page, "lblNewMailingList");
    txtSingleAddress = new QLineEdit(page);
    txtSingleAddress->setObjectName(QStringLiteral("txtSingleAddress"));
    auto *singleLabel = DialogParts::buddyLabel(
        QStringLiteral("Please enter an email address you want to send to:"), txtSingleAddress,
        page, "lblSingleAddress");

    auto *grid = new QGridLayout(page);
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(optSendToAddr[0], 1, 0, 1, 3);
    grid->addWidget(existLabel, 2, 1, 1, 2);
    grid->addWidget(txtExistMailingList, 3, 1);
    grid->addWidget(cmdExistMailingList, 3, 2);
    grid->addWidget(optSendToAddr[1], 4, 0, 1, 3);
    grid->addWidget(newLabel, 5, 1, 1, 2);
    grid->addWidget(txtNewmailingList, 6, 1);
    grid->addWidget(cmdNewMailingList, 6, 2);
    grid->addWidget(optSendToAddr[2], 7, 0, 1, 3);
    grid->addWidget(singleLabel, 8, 1, 1, 2);
    grid->addWidget(txtSingleAddress, 9, 1);
    grid->setRowStretch(10, 1);

    for (QRadioButton *button : optSendToAddr)
        connect(button, &QRadioButton::clicked, this, &frmCampaignWizard::optSendToAddr_Click);
    // Any change to the recipient text, whether typed or set by code, marks the field list for a
    // rebuild the next time page 2 is left.
    for (QLineEdit *box : {txtExistMailingList, txtNewmailingList, txtSingleAddress})
        connect(box, &QLineEdit::textChanged, this, [this] { m_bRecipientChanged = true; });
    connect(cmdExistMailingList, &QPushButton::clicked, this,
            &frmCampaignWizard::cmdExistMailingList_Click);
    connect(cmdNewMailingList, &QPushButton::clicked, this,
            &frmCampaignWizard::cmdNewMailingList_Click);
    // Sets the initial enabled state here, because setChecked does not emit clicked and nothing
    // else would run this.
    optSendToAddr_Click();
    return page;
}

QWidget *frmCampaignWizard::makePage3()
{
    auto *page = new QWidget;
    auto *intro = wrapped(QStringLiteral("How would you like your message to be created? You can "
                                         "create a new message or open an existing message. "),
                          "lblEditContent", page);
    optMessageContent[0] =
        option(QStringLiteral("Create a new message"), QStringLiteral("optMessageContent_1"), page);
    optMessageContent[1] = option(QStringLiteral("Open an existing message"),
                                  QStringLiteral("optMessageContent_2"), page);
    optNewMessageContent[0] = option(QStringLiteral("Create a blank message"),
                                     QStringLiteral("optNewMessageContent_1"), page);
    optNewMessageContent[1] = option(QStringLiteral("Create a message with your own message "
                                                    "template."),
                                     QStringLiteral("optNewMessageContent_2"), page);
    optNewMessageContent[2] = option(QStringLiteral("Create a message using default message "
                                                    "template."),
                                     QStringLiteral("optNewMessageContent_3"), page);
    m_messageContent = new QButtonGroup(page);
    m_newMessageContent = new QButtonGroup(page);
    // Ids start at 1. The content ids are 1 for new and 2 for open; the new-message ids are 1
    // blank, 2 own template and 3 default template, the values LeavePage switches on.
    for (int i = 0; i < 2; ++i)
        m_messageContent->addButton(optMessageContent[i], i + 1);
    for (int i = 0; i < 3; ++i)
        m_newMessageContent->addButton(optNewMessageContent[i], i + 1);
    optMessageContent[0]->setChecked(true);
    optNewMessageContent[0]->setChecked(true);

    auto *grid = new QGridLayout(page);
    grid->setColumnMinimumWidth(0, 24);
    grid->addWidget(intro, 0, 0, 1, 2);
    grid->addWidget(optMessageContent[0], 1, 0, 1, 2);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(optNewMessageContent[i], 2 + i, 1);
    grid->addWidget(optMessageContent[1], 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    // The new-message choices apply only to a new message. SetStep also sets their enabled state
    // whenever page 3 is shown.
    connect(m_messageContent, &QButtonGroup::idClicked, this, [this] {
        for (QRadioButton *button : optNewMessageContent)
            button->setEnabled(optMessageContent[0]->isChecked());
    });
    return page;
}

QWidget *frmCampaignWizard::makePage4()
{
    auto *page = new QWidget;
    auto *intro = wrapped(QStringLiteral("Email Tracking allows you to track your email marketing "
                                         "campaign statistics by getting the information you need, "
                                         "including: How many people open your emails? What is "
                                         "the click through rate? What is your conversion rate?"),
                          "lblTrackingCode", page);
    auto *note = wrapped(QStringLiteral("Note: This feature only applies to HTML message(s) only."),
                         "lblHTMLOnly", page);
    note->setStyleSheet(QStringLiteral("color: blue"));
    chkTrackingEmail = new QCheckBox(QStringLiteral("Tracking this email campaign."), page);
    chkTrackingEmail->setObjectName(QStringLiteral("chkTrackingEmail"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addWidget(note);
    layout->addWidget(chkTrackingEmail);
    layout->addStretch();
    // Connected to clicked, not toggled, so only a tick by the user asks about the tracking
    // account, not a tick restored from a stored campaign.
    connect(chkTrackingEmail, &QCheckBox::clicked, this,
            &frmCampaignWizard::chkTrackingEmail_Click);
    return page;
}

QWidget *frmCampaignWizard::makePage5()
{
    auto *page = new QWidget;
    txtSubject = new QLineEdit(page);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->setMaxLength(150);
    auto *subjectLabel = DialogParts::buddyLabel(
        QStringLiteral("Enter a Subject for your message:"), txtSubject, page, "lblSubject");
    lvwAttach = reportList({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Path")},
                           "lvwAttach", page);
    lvwAttach->setMinimumHeight(70);
    auto *attachLabel = wrapped(QStringLiteral("If you want to send an Attachment with your email, "
                                               "please click the 'Attach' button to Insert an "
                                               "attachment file or items:"),
                                "lblAttachment", page);
    attachLabel->setBuddy(lvwAttach);
    cmdAttach = DialogParts::button(QStringLiteral("Attach..."), "cmdAttach", page);
    auto *priorityLabel = new QLabel(QStringLiteral("Please specify your message priority:"), page);
    priorityLabel->setObjectName(QStringLiteral("lblPriority"));
    const QStringList priorities = {QStringLiteral("High priority"),
                                    QStringLiteral("Normal priority"),
                                    QStringLiteral("Low priority")};
    auto *priorityRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // pages() reads the checked button as 1 high, 2 normal or 3 low.
        optPriority[i] = option(priorities[i], QStringLiteral("optPriority_%1").arg(i + 1), page);
        priorityRow->addWidget(optPriority[i]);
    }
    optPriority[1]->setChecked(true);
    chkRequestRead = new QCheckBox(
        QStringLiteral("Request a read receipt when the message has been read"), page);
    chkRequestRead->setObjectName(QStringLiteral("chkRequestRead"));

    auto *grid = new QGridLayout(page);
    grid->addWidget(subjectLabel, 0, 0, 1, 2);
    grid->addWidget(txtSubject, 1, 0, 1, 2);
    grid->addWidget(attachLabel, 2, 0, 1, 2);
    grid->addWidget(lvwAttach, 3, 0);
    grid->addWidget(cmdAttach, 3, 1, Qt::AlignTop);
    grid->addWidget(priorityLabel, 4, 0, 1, 2);
    grid->addLayout(priorityRow, 5, 0, 1, 2);
    grid->addWidget(chkRequestRead, 6, 0, 1, 2);
    connect(cmdAttach, &QPushButton::clicked, this, &frmCampaignWizard::BrowseAttachment);
    return page;
}

QWidget *frmCampaignWizard::makePage6()
{
    auto *page = new QWidget;
    lvwAccount = reportList({QStringLiteral("Name"), QStringLiteral("Email")}, "lvwAccount", page);
    auto *label = DialogParts::buddyLabel(
        QStringLiteral("Choose which mail Account you would like your email to be sent from:"),
        lvwAccount, page, "lblAccount");
    auto *note = wrapped(QStringLiteral("Account Profile contains your name, return email address, "
                                        "your SMTP mail sever and other settings. If you have not "
                                        "set up your Account yet, please click the 'New...' button "
                                        "to create an Account profile before sending."),
                         "Label2_0", page);
    cmdNewAccount = DialogParts::button(QStringLiteral("New..."), "cmdNewAccount", page);
    auto *grid = new QGridLayout(page);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(note, 1, 0, 1, 2);
    grid->addWidget(lvwAccount, 2, 0);
    grid->addWidget(cmdNewAccount, 2, 1, Qt::AlignTop);
    connect(cmdNewAccount, &QPushButton::clicked, this, &frmCampaignWizard::cmdNewAccount_Click);
    return page;
}

QWidget *frmCampaignWizard::makePage7()
{
    auto *page = new QWidget;
    auto *intro = wrapped(QStringLiteral("Please specify the number of message you want to send in "
                                         "this section:"),
                          "lblSendNum", page);
    optSendNum[0] = option(QStringLiteral("Send all the messages in mailing list:"),
                           QStringLiteral("optSendNum_1"), page);
    optSendNum[1] = option(QStringLiteral("Send specific range of messages in this mailing list"),
                           QStringLiteral("optSendNum_2"), page);
    // Send all is the default. Form_Load fills lblMessageNumExample, which is empty here.
    optSendNum[0]->setChecked(true);
    lblMessageNumExample = wrapped(QString(), "lblMessageNumExample", page);
    txtSendNumStart = new QLineEdit(page);
    txtSendNumStart->setObjectName(QStringLiteral("txtSendNumStart"));
    txtSendNumEnd = new QLineEdit(page);
    txtSendNumEnd->setObjectName(QStringLiteral("txtSendNumEnd"));
    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(
        DialogParts::buddyLabel(QStringLiteral("From:"), txtSendNumStart, page, "lblFromNum"));
    rangeRow->addWidget(txtSendNumStart);
    rangeRow->addWidget(
        DialogParts::buddyLabel(QStringLiteral("To (optional):"), txtSendNumEnd, page, "Label1"));
    rangeRow->addWidget(txtSendNumEnd);
    cmdAdvanceSetting =
        DialogParts::button(QStringLiteral("Show Options Setting"), "cmdAdvanceSetting", page);
    rangeRow->addStretch();
    rangeRow->addWidget(cmdAdvanceSetting);

    fraOptions = new QGroupBox(QStringLiteral("Options"), page);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    chkApplyFilter = new QCheckBox(
        QStringLiteral("Send message only if follow condition is applied:"), fraOptions);
    chkApplyFilter->setObjectName(QStringLiteral("chkApplyFilter"));
    cboColumnName = new QComboBox(fraOptions);
    cboColumnName->setObjectName(QStringLiteral("cboColumnName"));
    txtValue = new QLineEdit(fraOptions);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    chkBCC = new QCheckBox(QStringLiteral("Send message to blind carbon copy recipient (BCC)"),
                           fraOptions);
    chkBCC->setObjectName(QStringLiteral("chkBCC"));
    txtDisplyAddr = new QLineEdit(fraOptions);
    txtDisplyAddr->setObjectName(QStringLiteral("txtDisplyAddr"));
    auto *options = new QGridLayout(fraOptions);
    options->addWidget(chkApplyFilter, 0, 0, 1, 4);
    options->addWidget(DialogParts::buddyLabel(QStringLiteral("If field:"), cboColumnName,
                                               fraOptions, "lblcolumn"),
                       1, 0);
    options->addWidget(cboColumnName, 1, 1);
    options->addWidget(
        DialogParts::buddyLabel(QStringLiteral("Equals:"), txtValue, fraOptions, "lblValue"), 1, 2);
    options->addWidget(txtValue, 1, 3);
    options->addWidget(chkBCC, 2, 0, 1, 4);
    options->addWidget(DialogParts::buddyLabel(QStringLiteral("Display address in 'To' field:"),
                                               txtDisplyAddr, fraOptions, "Label4"),
                       3, 0, 1, 2);
    options->addWidget(txtDisplyAddr, 3, 2, 1, 2);
    options->addWidget(
        wrapped(QStringLiteral("NOTE: if you choose this option, the message can not "
                               "be personalized."),
                "Label2_1", fraOptions),
        4, 0, 1, 4);
    // Hidden until Show Options is clicked, a stored filter is restored as applied, or a finding
    // asks for it to be shown.
    fraOptions->hide();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(intro);
    layout->addWidget(optSendNum[0]);
    layout->addWidget(optSendNum[1]);
    layout->addWidget(lblMessageNumExample);
    layout->addLayout(rangeRow);
    layout->addWidget(fraOptions);
    layout->addStretch();

    // toggled fires for both the button turned on and the one turned off. Each call reads the
    // current state, so the extra call changes nothing.
    const auto enableRange = [this] {
        txtSendNumStart->setEnabled(optSendNum[1]->isChecked());
        txtSendNumEnd->setEnabled(optSendNum[1]->isChecked());
    };
    for (QRadioButton *button : optSendNum)
        connect(button, &QRadioButton::toggled, this, enableRange);
    enableRange();
    connect(chkApplyFilter, &QCheckBox::toggled, this, [this](bool on) {
        cboColumnName->setEnabled(on);
        txtValue->setEnabled(on);
    });
    // The display address box follows the BCC tick directly.
    connect(chkBCC, &QCheckBox::toggled, txtDisplyAddr, &QLineEdit::setEnabled);
    // Set by hand because the boxes start unticked and toggled fires only on a change.
    cboColumnName->setEnabled(false);
    txtValue->setEnabled(false);
    txtDisplyAddr->setEnabled(false);
    connect(cmdAdvanceSetting, &QPushButton::clicked, this,
            &frmCampaignWizard::cmdAdvanceSetting_Click);
    return page;
}

QWidget *frmCampaignWizard::makePage8()
{
    auto *page = new QWidget;
    auto *intro =
        wrapped(QStringLiteral("Please be specific when you want to send this email campaign:"),
                "lblSendTime", page);
    const QStringList texts = {
        QStringLiteral("Send Now"), QStringLiteral("Send at a specific time"),
        QStringLiteral("Send this message by 'Send Rules'"),
        QStringLiteral("I don't want to send now, I want to save this campaign to the 'Draft' "
                       "folder and edit/send it later.")};
    // pages() numbers these 1 to 4: now, at a time, by send rule, to Draft. sendNow() tests the
    // first.
    for (int i = 0; i < 4; ++i)
        optSendTime[i] = option(texts[i], QStringLiteral("optSendTime_%1").arg(i + 1), page);
    optSendTime[0]->setChecked(true);
    dtSentTime = new QDateTimeEdit(page);
    dtSentTime->setObjectName(QStringLiteral("dtSentTime"));
    dtSentTime->setDisplayFormat(QStringLiteral("hh:mm:ss AP (d/M/yy)"));
    dtSentTime->setAccessibleName(texts[1]);
    lstsendRule = new QListWidget(page);
    lstsendRule->setObjectName(QStringLiteral("lstsendRule"));
    lstsendRule->setMaximumHeight(90);
    auto *ruleLabel =
        DialogParts::buddyLabel(QStringLiteral("Please select 'Send Rules' from below :"),
                                lstsendRule, page, "lblSelectRule");
    cmdNewRule = DialogParts::button(QStringLiteral("New..."), "cmdNewRule", page);
    optSendTime[3]->setText(texts[3]);

    auto *grid = new QGridLayout(page);
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(intro, 0, 0, 1, 3);
    grid->addWidget(optSendTime[0], 1, 0, 1, 3);
    grid->addWidget(optSendTime[1], 2, 0, 1, 2);
    grid->addWidget(dtSentTime, 2, 2);
    grid->addWidget(optSendTime[2], 3, 0, 1, 3);
    grid->addWidget(ruleLabel, 4, 1, 1, 2);
    grid->addWidget(lstsendRule, 5, 1);
    grid->addWidget(cmdNewRule, 5, 2, Qt::AlignTop);
    grid->addWidget(optSendTime[3], 6, 0, 1, 3);
    // Keeps the long Draft option from being squeezed below its natural height.
    optSendTime[3]->setMinimumHeight(optSendTime[3]->sizeHint().height());
    grid->setRowStretch(7, 1);
    // optSendTime_Click reads the checked state, so running it for both toggled buttons gives the
    // same result.
    for (QRadioButton *button : optSendTime)
        connect(button, &QRadioButton::toggled, this, &frmCampaignWizard::optSendTime_Click);
    connect(cmdNewRule, &QPushButton::clicked, this, &frmCampaignWizard::cmdNewRule_Click);
    // Sets the state for Send Now: the time and rule controls start disabled.
    optSendTime_Click();
    return page;
}

QWidget *frmCampaignWizard::makePage9()
{
    auto *page = new QWidget;
    auto *finish = wrapped(QStringLiteral("That's all the information the wizard needs to create "
                                          "your Mail Campaign."),
                           "lblFinish", page);
    // SetStep fills this on the last page with the Send or Finish hint.
    lblOpenMailingListForm = wrapped(QString(), "lblOpenMailingListForm", page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(finish);
    layout->addWidget(lblOpenMailingListForm);
    layout->addStretch();
    return page;
}

// ---- Opening --------------------------------------------------------------

void frmCampaignWizard::setCatalog(const clsCatalogPtr &catalog)
{
    // A null catalog is ignored, and the one already set is kept.
    if (catalog)
        m_catalog = catalog;
}

void frmCampaignWizard::setObject(const clsMailPtr &mail)
{
    m_object = mail;
    // A given campaign is edited from page 2, so page 1's choice of campaign is skipped.
    m_startFrame = 2;
}

void frmCampaignWizard::Form_Load()
{
    // Accounts and send rules are listed first because PopulateMail and showPages select the
    // campaign's account and rule among these rows.
    PopulateAccounts();
    PopulateSendRules();
    // The default send time is now. showPages replaces it only for a stored time.
    dtSentTime->setDateTime(Clock::currentDateTime());
    lblMessageNumExample->setText(
        QStringLiteral("For example: you want to send message to people from position 20 to 300 "
                       "in this mailing list, please enter 20 in 'From:' box and enter 300 in "
                       "'To:' box. ")
        + CrLf
        + QStringLiteral("If you leave the 'To' box blank, the program will send message start "
                         "from position 20 to the end."));
    // A wizard started at page 2 visits only pages 2 to 9, so the last mark is hidden. A new
    // campaign object is made when none was given.
    if (m_startFrame == 2) {
        lblStep.last()->hide();
        shaStep.last()->hide();
        if (!m_object)
            m_object = clsMailPtr::create();
        else
            PopulateMail();
    } else {
        // Otherwise, page 1 lists the campaigns not yet sent.
        PopulationCampaignsListview();
    }
    SetStep(m_startFrame);
}

void frmCampaignWizard::Run(QWidget *owner, const WindowFactory &factory,
                            const clsCatalogPtr &catalog, qint16 startFrame, const clsMailPtr &mail)
{
    // The wizard lives in its own scope, so it is destroyed before the dashboard opens;
    // OpenDashboard is read just before that.
    bool dashboard = false;
    {
        frmCampaignWizard wizard(factory, owner);
        wizard.setCatalog(catalog);
        // setObject runs after setStartFrame, so a given mail always starts at page 2, whatever
        // startFrame was.
        wizard.setStartFrame(startFrame);
        if (mail)
            wizard.setObject(mail);
        wizard.Form_Load();
        wizard.exec();
        dashboard = wizard.OpenDashboard();
    }
    // The dashboard is modeless: it opens once the modal wizard is gone.
    if (dashboard && factory.EmailTrack)
        factory.EmailTrack();
}

// ---- Steps ----------------------------------------------------------------

bool frmCampaignWizard::sendNow() const
{
    return optSendTime[0]->isChecked();
}

void frmCampaignWizard::SetStep(int n)
{
    // Back is off on page 1, and off on page 2 when the wizard started there. BackStep also stops
    // at the start page.
    bool back = true;
    if (n == 1)
        back = false;
    else if (n == 2)
        back = m_startFrame != 2;
    if (n == 3) {
        // A campaign with either body preselects Open existing and disables the new-message
        // choices. Without a body, Open existing cannot be chosen and New is forced.
        const bool hasBody =
            m_object
            && (!m_object->MessageHTML123.isEmpty() || !m_object->MessageText123.isEmpty());
        optMessageContent[1]->setEnabled(hasBody);
        optMessageContent[hasBody ? 1 : 0]->setChecked(true);
        for (QRadioButton *button : optNewMessageContent)
            button->setEnabled(!hasBody);
    }
    // Page 8 is where Back from the last page lands, so the frame's finish state is turned off
    // here.
    if (n == 8) {
        m_frame->setFinish(false);
    } else if (n == PageCount) {
        // Send Now labels Next as Send; any other send time labels it Finish. cmdNext_Click
        // dispatches on the Tag property, not on the caption.
        const QString tag = sendNow() ? QStringLiteral("Send") : QStringLiteral("Finish");
        cmdNext->setText(tag);
        cmdNext->setProperty("Tag", tag);
        lblOpenMailingListForm->setText(
            sendNow() ? QStringLiteral("Click \"Send\" button,The wizard will send mail now.")
                      : QStringLiteral("Click \"Finish\" button,The wizard will save your mail "
                                       "campaign."));
    }
    m_frame->showPage(n, CampaignWizardRules::PageTitle(n, sendNow()), back);
    SwicthStepInterface(n);
    // Set last because ValidInputData and LeavePage treat m_iCurrentStep as the page being left,
    // so it must change only once the new page is shown.
    m_iCurrentStep = n;
}

void frmCampaignWizard::SwicthStepInterface(int n)
{
    const auto paint = [this](int step, const QColor &digit, const QColor &bar) {
        // Skips an out-of-range step from DisplayedStep instead of indexing past the lists.
        if (step < 1 || step > PageCount)
            return;
        lblStep[step - 1]->setStyleSheet(QStringLiteral("color: %1").arg(digit.name()));
        QPalette palette = shaStep[step - 1]->palette();
        palette.setColor(QPalette::Window, bar);
        shaStep[step - 1]->setPalette(palette);
    };
    // Every mark is reset to the normal colours before the current one is painted red.
    for (int step = 1; step <= PageCount; ++step)
        paint(step, palette().color(QPalette::WindowText), Qt::black);
    const int shown = CampaignWizardRules::DisplayedStep(n, m_startFrame);
    paint(shown, Qt::red, Qt::red);
    setWindowTitle(CampaignWizardRules::Caption(n, m_startFrame));
}

void frmCampaignWizard::cmdNext_Click()
{
    // Any Tag other than Finish or Send, compared without regard to case, means move on.
    const QString tag = cmdNext->property("Tag").toString();
    if (tag.compare(QLatin1String("Finish"), Qt::CaseInsensitive) == 0) {
        // A failed store keeps the wizard on its last page with its input.
        if (Savechanges())
            done(QDialog::Accepted);
    } else if (tag.compare(QLatin1String("Send"), Qt::CaseInsensitive) == 0) {
        SendMail();
    } else {
        NextStep();
    }
}

void frmCampaignWizard::NextStep()
{
    // Validation runs before LeavePage because leaving loads a campaign, opens pickers and
    // editors, and changes m_object. The last page never moves on.
    if (m_iCurrentStep >= PageCount || !ValidInputData() || !LeavePage())
        return;
    SetStep(m_iCurrentStep + 1);
}

bool frmCampaignWizard::LeavePage()
{
    switch (m_iCurrentStep) {
    case 1: {
        const QTreeWidgetItem *row = lvwCampaigns->currentItem();
        // With no selection nothing is loaded; in that case ValidInputData has already made a new
        // campaign.
        if (!row || !row->isSelected() || !m_catalog)
            return true;
        const QString key = keyOf(row);
        // The loaded campaign is not read again, so edits made on later pages survive going back
        // to page 1 and forward again.
        if (!m_sLoadedCampaignKey.isEmpty() && key == m_sLoadedCampaignKey)
            return true;
        const auto id = modUtility::GetIDFromKey(key, CampaignKeyPrefix);
        const clsMailPtr mail = id ? m_catalog->GetMail(*id) : clsMailPtr();
        // An unreadable key, or a campaign the catalog no longer has, keeps the wizard on page 1.
        if (!mail)
            return false;
        m_sLoadedCampaignKey = key;
        m_object = mail;
        PopulateMail();
        return true;
    }
    case 2: {
        const CampaignWizardRules::Pages now = pages();
        m_object->MailTo = now.recipientOption == 1   ? now.existingList
                           : now.recipientOption == 2 ? now.newList
                                                      : now.singleAddress;
        m_iRecipientType = modUtility::GetAddressType(m_object->MailTo);
        // Rebuilds the field list only if the recipient text changed since it was last built.
        PopulateCustomField();
        const bool outlook = m_iRecipientType == modUtility::OutlookFolder;
        // An Outlook folder is always sent whole, so the range option is reset and locked.
        if (outlook)
            optSendNum[0]->setChecked(true);
        optSendNum[1]->setEnabled(!outlook);
        return true;
    }
    case 3: {
        if (optMessageContent[0]->isChecked()) {
            switch (m_newMessageContent->checkedId()) {
            case 2:
                if (!OpenMessage())
                    return false;
                break;
            case 3:
                if (!OpenDefaultTemplate())
                    return false;
                break;
            default:
                // A blank message is type 1 with both bodies emptied; this is the loss the page 3
                // warning asks about.
                m_object->MessageType = 1;
                m_object->MessageHTML123.clear();
                m_object->MessageText123.clear();
                break;
            }
        }
        // The body editor opens for every choice, including Open existing, which edits the body
        // already loaded.
        EditMessageContent();
        const bool plain = m_object->MessageType == 2;
        // A plain text body (type 2) cannot be tracked, so the tick is cleared and locked.
        if (plain)
            chkTrackingEmail->setChecked(false);
        chkTrackingEmail->setEnabled(!plain);
        return true;
    }
    default:
        return true;
    }
}

void frmCampaignWizard::BackStep()
{
    // Never goes below the start page, so a wizard started at page 2 cannot reach page 1.
    if (m_iCurrentStep > m_startFrame)
        SetStep(m_iCurrentStep - 1);
}

void frmCampaignWizard::CloseForm()
{
    // Closes only when the user confirms.
    if (WizardFrame::ConfirmCancel(this))
        done(QDialog::Rejected);
}

bool frmCampaignWizard::ValidInputData()
{
    if (m_iCurrentStep == 1) {
        const QTreeWidgetItem *row = lvwCampaigns->currentItem();
        if (row && row->isSelected())
            return true;
        // When there are rows but none is selected, the user must pick one.
        if (lvwCampaigns->topLevelItemCount() > 0) {
            UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                 CampaignWizardRules::SelectCampaignMessage());
            return false;
        }
        // An empty list offers to start a new campaign; answering No keeps the wizard on page 1.
        if (UserDialogs::message(this, QMessageBox::Question, windowTitle(),
                                 CampaignWizardRules::NoCampaignQuestion(),
                                 QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                 CampaignWizardRules::NoCampaignMessage());
            return false;
        }
        // From here the wizard behaves as if started at page 2: Back stops there and the last mark
        // is hidden.
        m_startFrame = 2;
        lblStep.last()->hide();
        shaStep.last()->hide();
        m_object = clsMailPtr::create();
        return true;
    }
    if (m_iCurrentStep == 3) {
        // Either body is lost by a new message, so either one is worth the warning.
        const bool hasBody =
            !m_object->MessageHTML123.isEmpty() || !m_object->MessageText123.isEmpty();
        // Yes continues, and LeavePage then clears or replaces the body; No stays on page 3.
        if (optMessageContent[0]->isChecked() && hasBody)
            return UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                        CampaignWizardRules::LoseContentQuestion(),
                                        QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes;
        return true;
    }
    // Every other page goes through the shared rules, given the recipient type set when page 2 was
    // left and the current time.
    const auto finding = CampaignWizardRules::Check(m_iCurrentStep, pages(), m_iRecipientType,
                                                    Clock::currentDateTime());
    if (!finding)
        return true;
    // Shown first so the control the finding points to is visible when it gets focus.
    if (finding->showOptions)
        showOptions(true);
    // Some findings carry the program's title instead of the wizard's.
    UserDialogs::message(this, finding->icon,
                         finding->productTitle ? ProgramInfo::Title : windowTitle(), finding->text);
    focus(finding->focus);
    return false;
}

void frmCampaignWizard::focus(Focus target)
{
    QWidget *widget = nullptr;
    switch (target) {
    // None must return here, because the call at the end needs a widget.
    case Focus::None:
        return;
    case Focus::cmdExistMailingList:
        widget = cmdExistMailingList;
        break;
    case Focus::txtExistMailingList:
        widget = txtExistMailingList;
        break;
    case Focus::txtNewmailingList:
        widget = txtNewmailingList;
        break;
    case Focus::txtSingleAddress:
        widget = txtSingleAddress;
        break;
    case Focus::txtSubject:
        widget = txtSubject;
        break;
    case Focus::txtSendNumStart:
        widget = txtSendNumStart;
        break;
    case Focus::txtSendNumEnd:
        widget = txtSendNumEnd;
        break;
    case Focus::cboColumnName:
        widget = cboColumnName;
        break;
    case Focus::txtValue:
        widget = txtValue;
        break;
    case Focus::txtDisplyAddr:
        widget = txtDisplyAddr;
        break;
    case Focus::dtSentTime:
        widget = dtSentTime;
        break;
    case Focus::lstsendRule:
        widget = lstsendRule;
        break;
    }
    widget->setFocus();
}

// ---- Pages and the campaign -------------------------------------------------

CampaignWizardRules::Pages frmCampaignWizard::pages() const
{
    // A snapshot of every page's controls. Radio choices become 1-based numbers, and a group with
    // nothing checked leaves the default from Pages.
    CampaignWizardRules::Pages p;
    for (int i = 0; i < 3; ++i)
        if (optSendToAddr[i]->isChecked())
            p.recipientOption = i + 1;
    p.existingList = txtExistMailingList->text();
    p.newList = txtNewmailingList->text();
    p.singleAddress = txtSingleAddress->text();
    p.newMessage = optMessageContent[0]->isChecked();
    p.newMessageKind = m_newMessageContent->checkedId();
    p.tracking = chkTrackingEmail->isChecked();
    p.subject = txtSubject->text();
    for (int i = 0; i < lvwAttach->topLevelItemCount(); ++i)
        p.attachments << keyOf(lvwAttach->topLevelItem(i));
    for (int i = 0; i < 3; ++i)
        if (optPriority[i]->isChecked())
            p.priority = i + 1;
    p.requestRead = chkRequestRead->isChecked();
    const QTreeWidgetItem *account = lvwAccount->currentItem();
    // The account is the selected row's name, or empty when no row is selected.
    p.account = account && account->isSelected() ? account->text(0) : QString();
    p.accountRows = lvwAccount->topLevelItemCount();
    p.sendAll = optSendNum[0]->isChecked();
    p.from = txtSendNumStart->text();
    p.to = txtSendNumEnd->text();
    p.applyFilter = chkApplyFilter->isChecked();
    for (int i = 0; i < cboColumnName->count(); ++i)
        p.fields << cboColumnName->itemText(i);
    p.fieldIndex = cboColumnName->currentIndex();
    p.value = txtValue->text();
    p.bcc = chkBCC->isChecked();
    p.displayAddr = txtDisplyAddr->text();
    for (int i = 0; i < 4; ++i)
        if (optSendTime[i]->isChecked())
            p.sendTime = i + 1;
    p.sendAt = dtSentTime->dateTime();
    const QListWidgetItem *rule = lstsendRule->currentItem();
    // 0 means no rule is selected. Rule ids are kept under Qt::UserRole.
    p.sendRuleId = rule && rule->isSelected() ? rule->data(Qt::UserRole).toInt() : 0;
    return p;
}

void frmCampaignWizard::showPages(const CampaignWizardRules::Pages &p)
{
    // Expects recipientOption, priority and sendTime to be numbered from 1 within their groups, as
    // pages() produces.
    optSendToAddr[p.recipientOption - 1]->setChecked(true);
    // Called by hand because setChecked does not emit clicked. It clears the single address when
    // that option is off, so the texts are set after it.
    optSendToAddr_Click();
    txtExistMailingList->setText(p.existingList);
    txtNewmailingList->setText(p.newList);
    txtSingleAddress->setText(p.singleAddress);
    // newMessageKind, attachments, the account and the filter fields are not restored here;
    // PopulateMail and PopulateFilter handle those.
    optMessageContent[p.newMessage ? 0 : 1]->setChecked(true);
    chkTrackingEmail->setChecked(p.tracking);
    optPriority[p.priority - 1]->setChecked(true);
    chkRequestRead->setChecked(p.requestRead);
    txtSubject->setText(p.subject);
    optSendNum[p.sendAll ? 0 : 1]->setChecked(true);
    txtSendNumStart->setText(p.from);
    txtSendNumEnd->setText(p.to);
    chkBCC->setChecked(p.bcc);
    txtDisplyAddr->setText(p.displayAddr);
    optSendTime[p.sendTime - 1]->setChecked(true);
    // A stored time is shown only for Send at a specific time; otherwise the box keeps the current
    // time.
    if (p.sendTime == 2 && p.sendAt.isValid())
        dtSentTime->setDateTime(p.sendAt);
    if (p.sendTime == 3) {
        // If no id matches, the first rule stays selected, as PopulateSendRules left it.
        for (int i = 0; i < lstsendRule->count(); ++i)
            if (lstsendRule->item(i)->data(Qt::UserRole).toInt() == p.sendRuleId) {
                lstsendRule->setCurrentRow(i);
                break;
            }
    }
}

void frmCampaignWizard::PopulateMail()
{
    if (!m_object)
        return;
    m_iRecipientType = modUtility::GetAddressType(m_object->MailTo);
    // Starts from the current controls, so anything Fill does not set keeps what the pages show.
    CampaignWizardRules::Pages p = pages();
    CampaignWizardRules::Fill(*m_object, p);
    showPages(p);
    // Attachments (files gone since are dropped).
    if (!m_object->AttachFile.isEmpty()) {
        // The list is replaced only when the campaign has attachments. AddAttachment skips missing
        // files and duplicates, so "a.pdf, b.pdf" adds up to two rows.
        lvwAttach->clear();
        for (const QString &path : m_object->AttachFile.split(QLatin1Char(',')))
            AddAttachment(path.trimmed());
    }
    // Account: the campaign's, else the first.
    QTreeWidgetItem *account = nullptr;
    // Accounts are matched by name without regard to case; with several matches, the last one is
    // kept.
    for (int i = 0; i < lvwAccount->topLevelItemCount(); ++i)
        if (keyOf(lvwAccount->topLevelItem(i)).compare(m_object->Account, Qt::CaseInsensitive) == 0)
            account = lvwAccount->topLevelItem(i);
    if (!account && lvwAccount->topLevelItemCount() > 0)
        account = lvwAccount->topLevelItem(0);
    // With no accounts at all, the current item is set to none.
    lvwAccount->setCurrentItem(account);
    // Filling the recipient box counts as a change, so the field list is
    // rebuilt when page 2 is next left.
    m_bRecipientChanged = true;
}

bool frmCampaignWizard::Savechanges()
{
    // Without a campaign or a catalog nothing is stored, and the wizard stays open.
    if (!m_object || !m_catalog)
        return false;
    const CampaignWizardRules::Pages p = pages();
    // A box without a note keeps the recipient set when page 2 was left.
    const QString recipient = CampaignWizardRules::RecipientOf(p);
    if (!recipient.isEmpty())
        m_object->MailTo = recipient;

    bool forgetProgress = false;
    // Menu stays true unless the user chooses below to resume.
    m_object->Menu = true;
    if (m_object->id != 0) {
        // Only a stored campaign can have sent mail; SentBefore gives the count.
        const qint32 sent = CampaignChecks::SentBefore(m_object->id, m_object->NumberofEmailSent);
        if (sent >= 1) {
            const bool resume = UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                                     CampaignWizardRules::ResumeQuestion(sent),
                                                     QMessageBox::Yes | QMessageBox::No)
                                == QMessageBox::Yes;
            m_object->Menu = !resume;
            // Menu is not stored: a campaign that reaches the send window
            // later starts again only when its progress is gone too.
            forgetProgress = !resume;
        }
    }
    // Copy runs before the reset, so it cannot bring back the old count.
    CampaignWizardRules::Copy(p, Clock::currentDateTime(), *m_object);
    // For example, a campaign that sent 150 and is not resumed is stored with 0 sent.
    if (forgetProgress)
        m_object->NumberofEmailSent = 0;
    if (const auto failure = CampaignWizardRules::Store(*m_catalog, m_object)) {
        UserDialogs::message(this, failure->icon, QStringLiteral("Send Mail"), failure->message);
        return false;
    }
    // The send status is reset only after the store succeeds, so a failed store leaves the old
    // progress in place.
    if (forgetProgress)
        modUtility::WriteSendStatus(m_object->id, 0);
    return true;
}

void frmCampaignWizard::SendMail()
{
    // Nothing is handed over unless the campaign is stored.
    if (!Savechanges())
        return;
    // The wizard is accepted even when the campaign is not queued, such as when another send is
    // running or a factory hook is missing; the campaign stays stored.
    done(QDialog::Accepted);
    if (Globals::g_bSendingMail || !m_factory.QueueSendMail || !m_factory.StartSendWindow)
        return;
    m_factory.QueueSendMail(m_object);
    m_factory.StartSendWindow(m_catalog, false);
}

// ---- Page 1 -----------------------------------------------------------------

void frmCampaignWizard::addCampaignRow(const clsMail &mail)
{
    // Columns To, Subject and Folder, keyed by the campaign id.
    auto *row =
        new QTreeWidgetItem(lvwCampaigns, {mail.MailTo, mail.Subject, folderName(mail.MailType)});
    row->setData(0, modUtility::ListItemKeyRole,
                 QString(CampaignKeyPrefix + QString::number(mail.id)));
}

void frmCampaignWizard::PopulationCampaignsListview()
{
    // Only campaigns not yet sent are listed here; the check box adds Sent Items.
    lvwCampaigns->clear();
    if (!m_catalog)
        return;
    const CatalogResult<MailCollection> mails = m_catalog->GetNotSendMails();
    if (!mails) {
        // A catalog failure is logged and the list stays empty, which page 1 treats as having no
        // campaigns.
        modUtility::WriteErrorLog(QStringLiteral("frmCampaignWizard_PopulationCampaignsListview: ")
                                  + mails.error().description);
        return;
    }
    for (const clsMailPtr &mail : *mails)
        addCampaignRow(*mail);
}

void frmCampaignWizard::chkAllMail_Click()
{
    // Each click flips the tick, so a tick appends the Sent Items rows and an untick removes them,
    // in turn.
    if (chkAllMail->isChecked()) {
        if (!m_catalog)
            return;
        const CatalogResult<MailCollection> sent = m_catalog->GetMails(clsMail::SentItems);
        if (!sent) {
            modUtility::WriteErrorLog(QStringLiteral("frmCampaignWizard_chkAllMail_Click error: ")
                                      + sent.error().description);
            return;
        }
        for (const clsMailPtr &mail : *sent)
            addCampaignRow(*mail);
        return;
    }
    // Walks backward so that deleting a row does not shift the rows still to be visited.
    for (int i = lvwCampaigns->topLevelItemCount() - 1; i >= 0; --i)
        if (lvwCampaigns->topLevelItem(i)->text(2).compare(QLatin1String("SentItem"),
                                                           Qt::CaseInsensitive)
            == 0)
            delete lvwCampaigns->topLevelItem(i);
}

void frmCampaignWizard::DeleteSelectedCampaign()
{
    QTreeWidgetItem *row = lvwCampaigns->currentItem();
    // Acts only on page 1, with a selected row and a catalog.
    if (m_iCurrentStep != 1 || !row || !row->isSelected() || !m_catalog)
        return;
    if (UserDialogs::message(this, QMessageBox::Question, ProgramInfo::Title,
                             QStringLiteral("Are you sure you want to delete selected items? "),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const auto id = modUtility::GetIDFromKey(keyOf(row), CampaignKeyPrefix);
    // The row goes only once the campaign is gone.
    if (id && m_catalog->DeleteMail(QString::number(*id))) {
        // Forgets the loaded key so that LeavePage's shortcut no longer refers to a campaign that
        // is gone.
        if (keyOf(row) == m_sLoadedCampaignKey)
            m_sLoadedCampaignKey.clear();
        delete row;
    }
}

bool frmCampaignWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvwCampaigns && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedCampaign();
        // The Delete release is consumed; all other events go to the base filter.
        return true;
    }
    return WizardDialog::eventFilter(watched, event);
}

// ---- Page 2 -----------------------------------------------------------------

void frmCampaignWizard::optSendToAddr_Click()
{
    const bool existing = optSendToAddr[0]->isChecked();
    const bool created = optSendToAddr[1]->isChecked();
    const bool single = optSendToAddr[2]->isChecked();
    txtExistMailingList->setEnabled(existing);
    cmdExistMailingList->setEnabled(existing);
    txtNewmailingList->setEnabled(created);
    cmdNewMailingList->setEnabled(created);
    txtSingleAddress->setEnabled(single);
    // Leaving the single address option empties its box, so a stale address is not carried into a
    // later choice of option 3.
    if (!single)
        txtSingleAddress->clear();
}

void frmCampaignWizard::cmdExistMailingList_Click()
{
    // nullopt means the choice was cancelled, and the box keeps its text.
    const std::optional<QString> chosen = frmSelectAddress::Choose(this, m_catalog, false);
    if (!chosen)
        return;
    txtExistMailingList->setText(*chosen);
    // The text is kept even when too long. At 256 characters or more the user is warned and the
    // text is selected so it can be replaced.
    if (chosen->size() >= 256) {
        UserDialogs::message(
            this, QMessageBox::Information, QStringLiteral("Send Mail"),
            QStringLiteral("Mailing list file is too long. The 'To:' field can not be over 255 "
                           "characters. Please put your mailing list file into a short directory "
                           "and try again.")
                + CrLf + CrLf + QStringLiteral("Please contact '") + MakerValues::SupportEmail
                + QStringLiteral("' for further assistance."));
        txtExistMailingList->selectAll();
    }
}

void frmCampaignWizard::cmdNewMailingList_Click()
{
    if (!m_factory.frmMailingListWizard)
        return;
    auto list = clsMailingListPtr::create();
    // A list the mailing list wizard did not cancel is then opened in the list editor.
    if (!m_factory.frmMailingListWizard(this, m_catalog, list).Cancelled)
        UpdateMailingList(list);
}

void frmCampaignWizard::UpdateMailingList(const clsMailingListPtr &list)
{
    frmMailingList editor(this);
    editor.setCatalog(m_catalog);
    editor.setMailingList(list);
    editor.exec();
    // The box takes the edited list's file location; with no list, it keeps its text.
    if (editor.MailingList())
        txtNewmailingList->setText(editor.MailingList()->FileLocation);
}

void frmCampaignWizard::PopulateCustomField()
{
    // Runs only after the recipient text changed, so leaving page 2 again neither rebuilds the
    // list nor resets the filter.
    if (!m_bRecipientChanged)
        return;
    const PersonaliseFields::Fields fields =
        PersonaliseFields::ForRecipient(m_object->MailTo, m_iRecipientType);
    // Errors are logged with any passwords in the recipient masked.
    if (!fields.listFileError.isEmpty())
        modUtility::WriteErrorLog(QStringLiteral("frmCampaignWizard_PopulateCustomField error: ")
                                  + fields.listFileError + QStringLiteral(" - File: ")
                                  + modUtility::MaskPasswords(m_object->MailTo));
    if (!fields.databaseError.isEmpty())
        modUtility::WriteErrorLog(QStringLiteral("frmCampaignWizard_PopulateDatabaseFields error: ")
                                  + fields.databaseError + QStringLiteral("data base=")
                                  + modUtility::MaskPasswords(m_object->MailTo));
    // Present items replace the list, including an empty list; absent items keep it.
    if (fields.items) {
        cboColumnName->clear();
        cboColumnName->addItems(*fields.items);
    }
    // An unfinished refresh keeps m_bRecipientChanged set, so it is tried again the next time page
    // 2 is left, and the filter is not restored yet.
    if (!fields.complete)
        return;
    if (cboColumnName->count() > 0)
        cboColumnName->setCurrentIndex(0);
    PopulateFilter();
    m_bRecipientChanged = false;
}

void frmCampaignWizard::PopulateFilter()
{
    QStringList fields;
    for (int i = 0; i < cboColumnName->count(); ++i)
        fields << cboColumnName->itemText(i);
    const CampaignFilterOptions::FilterChoice choice =
        CampaignFilterOptions::RestoreFilter(m_object->Filter, fields);
    // Restores the campaign's stored filter against the new field names; an applied filter also
    // shows the options group.
    cboColumnName->setCurrentIndex(choice.FieldIndex);
    txtValue->setText(choice.Value);
    chkApplyFilter->setChecked(choice.Apply);
    showOptions(choice.Apply);
}

// ---- Page 3 -----------------------------------------------------------------

bool frmCampaignWizard::OpenMessage()
{
    const auto choice = frmSelectMessage::Choose(this, m_catalog);
    // Cancelling the picker keeps the wizard on page 3.
    if (!choice)
        return false;
    if (!CampaignWizardRules::LoadBody(choice->MailingList, *m_object)) {
        UserDialogs::message(this, QMessageBox::NoIcon, windowTitle(),
                             MessagePicker::NotFoundMessage(choice->MailingList));
        return false;
    }
    // Only a draft choice carries a subject. A file choice leaves the current subject, because
    // MessagePicker::Ok fills Subject only for drafts.
    if (!choice->Subject.isEmpty()) {
        m_object->Subject = choice->Subject;
        txtSubject->setText(choice->Subject);
    }
    return true;
}

bool frmCampaignWizard::OpenDefaultTemplate()
{
    // A cancelled or missing template keeps the wizard on page 3.
    const std::optional<QString> path = frmSelectDefaultTemplate::Choose(this);
    if (!path)
        return false;
    if (!CampaignWizardRules::LoadBody(*path, *m_object)) {
        UserDialogs::message(this, QMessageBox::NoIcon, windowTitle(),
                             MessagePicker::NotFoundMessage(*path));
        return false;
    }
    return true;
}

void frmCampaignWizard::EditMessageContent()
{
    if (!m_factory.frmMessageBodyEditor)
        return;
    QStringList fields;
    for (int i = 0; i < cboColumnName->count(); ++i)
        fields << cboColumnName->itemText(i);
    // The editor gets the current field names so it can offer them for personalising.
    m_factory.frmMessageBodyEditor(this, m_object, fields);
}

// ---- Page 4 -----------------------------------------------------------------

void frmCampaignWizard::chkTrackingEmail_Click(bool ticked)
{
    // Asks only when the box was just ticked, no tracking account is registered, and the sign-up
    // hook exists.
    if (!ticked || !Globals::g_oRegister.EmailTrackingAccount().isEmpty()
        || !m_factory.CreateMailTrackingAccount)
        return;
    if (UserDialogs::message(
            this, QMessageBox::Question, QStringLiteral("Track this email campaign"),
            QStringLiteral("You do not sign up Email Tracking Account yet, Please make sure you "
                           "have valid Email Tracking Account before you can track your email "
                           "campaign.")
                + CrLf + QStringLiteral("Do you want to sign up Email Tracking Account now?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_factory.CreateMailTrackingAccount(this);
    // m_openDashboard is set only when the sign-up left an account registered.
    if (!Globals::g_oRegister.EmailTrackingAccount().isEmpty())
        m_openDashboard = true;
}

// ---- Page 5 -----------------------------------------------------------------

void frmCampaignWizard::BrowseAttachment()
{
    clsFileController files;
    // A cancelled dialog gives an empty path, which AddAttachment ignores.
    AddAttachment(files.GetFileName(0, QStringLiteral("All Files(*.*)|*.*")));
}

void frmCampaignWizard::AddAttachment(const QString &path)
{
    // Missing files and directories are ignored.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Each full path is added only once; the comparison is case-sensitive.
    for (int i = 0; i < lvwAttach->topLevelItemCount(); ++i)
        if (keyOf(lvwAttach->topLevelItem(i)) == path)
            return;
    auto *row = new QTreeWidgetItem(
        lvwAttach, {modUtility::FindNameFromPath(path), modUtility::GetFileSizeText(path), path});
    row->setData(0, modUtility::ListItemKeyRole, path);
}

// ---- Page 6 -----------------------------------------------------------------

void frmCampaignWizard::PopulateAccounts()
{
    lvwAccount->clear();
    if (!m_catalog)
        return;
    // A catalog failure leaves the list empty, with nothing logged.
    const CatalogResult<AccountCollection> accounts = m_catalog->GetAccounts(1);
    if (!accounts)
        return;
    for (const clsAccountPtr &account : *accounts) {
        auto *row = new QTreeWidgetItem(lvwAccount, {account->Name, account->UserEmail});
        row->setData(0, modUtility::ListItemKeyRole, account->Name);
    }
}

void frmCampaignWizard::cmdNewAccount_Click()
{
    if (!m_factory.frmAccountWizard)
        return;
    const RecordResult<clsAccountPtr> result =
        m_factory.frmAccountWizard(this, m_catalog, 2, clsAccountPtr());
    // Nothing is added when the wizard was cancelled or no account came back; a new account
    // becomes the selected row.
    if (result.Cancelled || !result.Object)
        return;
    auto *row = new QTreeWidgetItem(lvwAccount, {result.Object->Name, result.Object->UserEmail});
    row->setData(0, modUtility::ListItemKeyRole, result.Object->Name);
    lvwAccount->setCurrentItem(row);
}

// ---- Page 7 -----------------------------------------------------------------

void frmCampaignWizard::cmdAdvanceSetting_Click()
{
    // Shows the options group when hidden and hides it when shown.
    showOptions(fraOptions->isHidden());
}

void frmCampaignWizard::showOptions(bool shown)
{
    fraOptions->setVisible(shown);
    cmdAdvanceSetting->setText(shown ? QStringLiteral("Hide Options Setting")
                                     : QStringLiteral("Show Options Setting"));
}

// ---- Page 8 -----------------------------------------------------------------

void frmCampaignWizard::PopulateSendRules()
{
    lstsendRule->clear();
    if (!m_catalog)
        return;
    const CatalogResult<RuleCollection> rules = m_catalog->GetRules(clsRule::SendRule);
    if (!rules) {
        modUtility::WriteErrorLog(QStringLiteral("PopulateSendRules: ")
                                  + rules.error().description);
        return;
    }
    for (const clsRulePtr &rule : *rules) {
        auto *row = new QListWidgetItem(rule->Name, lstsendRule);
        // The rule id stored under Qt::UserRole is the value pages() and showPages compare.
        row->setData(Qt::UserRole, rule->id);
    }
    // The first rule is preselected, so choosing Send Rules has a rule unless the list is empty.
    if (lstsendRule->count() > 0)
        lstsendRule->setCurrentRow(0);
}

void frmCampaignWizard::cmdNewRule_Click()
{
    if (!m_factory.frmSendRule)
        return;
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::SendRule;
    // A rule still at id 0 was not stored, since SendRuleForm::Store resets a failed add, so it is
    // not listed. An added rule is appended unselected.
    if (m_factory.frmSendRule(this, m_catalog, rule).Cancelled || rule->id == 0)
        return;
    auto *row = new QListWidgetItem(rule->Name, lstsendRule);
    row->setData(Qt::UserRole, rule->id);
}

void frmCampaignWizard::optSendTime_Click()
{
    // Only the chosen option's controls are enabled: the time for option 2, and the rule list and
    // New for option 3.
    dtSentTime->setEnabled(optSendTime[1]->isChecked());
    const bool rules = optSendTime[2]->isChecked();
    lstsendRule->setEnabled(rules);
    cmdNewRule->setEnabled(rules);
}
