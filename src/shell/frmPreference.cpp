/*
 * Builds the Configuration dialog's four tabs and moves preferences between their controls and a
 * PreferenceFormState. The constructor lays out the tabs and then calls Form_Load, which fills the
 * transfer-encoding list, shows the General tab and writes m_form.Load()'s state into the controls
 * through showState. On OK, currentState reads every control back and m_form.Ok decides what
 * happens: a saved result closes the dialog as accepted, otherwise the control it names is brought
 * forward on its tab. While the dialog is open, click handlers and the event filter keep dependent
 * controls in step: delete-message follows the Removed-file option, the proxy boxes follow the
 * proxy option, and Enter in the keyword box adds the keyword.
 */
#include "frmPreference.h"

#include "DialogParts.h"
#include "modStringParse.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using DialogParts::buddyLabel;
using DialogParts::fieldRow;

// Wrapped explanations keep the designed width (twips, 15 to a pixel).
constexpr int TextWidth = 6600 / 15;
// Left indent for a row or label that belongs to the check box above it; used both as spacing
// before a field row and as a label's text indent.
constexpr int IndentPixels = 20;

// Fixes the shared wrapped label's width so a long explanation breaks into lines instead of
// widening the fixed-size dialog.
QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    QLabel *label = DialogParts::wrappedLabel(text, parent);
    // TextWidth is 6600 / 15 = 440 pixels, and the label neither grows nor shrinks from it.
    label->setFixedWidth(TextWidth);
    return label;
}

// A label under a check box, lined up with the box's own caption.
QLabel *continuationLabel(const QString &text, QWidget *parent)
{
    // A plain, unwrapped label that finishes a check box caption ending mid-sentence, as for
    // chkContinueSend and chkWriteSMTPLog.
    auto *label = new QLabel(text, parent);
    label->setIndent(IndentPixels);
    return label;
}

} // namespace

frmPreference::frmPreference(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmPreference"));
    setWindowTitle(QStringLiteral("Configuration"));

    tabPreference = new QTabWidget(this);
    tabPreference->setObjectName(QStringLiteral("tabPreference"));
    tabPreference->addTab(makeGeneralTab(), QStringLiteral("General"));
    tabPreference->addTab(makeConnectionTab(), QStringLiteral("Connection"));
    tabPreference->addTab(makeFilterTab(), QStringLiteral("Filter"));
    tabPreference->addTab(makeAdvancedTab(), QStringLiteral("Advanced"));

    // OK goes through cmdOK_Click so the form can refuse to close; Cancel rejects straight away
    // without calling m_form.Ok.
    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    connect(cmdOK, &QPushButton::clicked, this, &frmPreference::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabPreference);
    layout->addLayout(buttons.layout);
    // SetFixedSize holds the dialog at its layout's size hint, so together with the fixed dialog
    // flags it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Runs last, after every tab has made its controls, because showState writes into all of them.
    Form_Load();
}

frmPreference::~frmPreference() = default;

// Controls are parented to the dialog; the tab page's layout reparents them to the page when they
// are added.
QCheckBox *frmPreference::makeCheckBox(const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String(name));
    return box;
}

QRadioButton *frmPreference::makeOption(QButtonGroup *group, const char *name, int index,
                                        const QString &caption)
{
    auto *option = new QRadioButton(caption, this);
    // The object name carries the index, as optMailFormat_1, because several buttons share one
    // group name.
    option->setObjectName(QLatin1String(name) + QLatin1Char('_') + QString::number(index));
    // The index becomes the button's id in the group, so button(index) in showState and checkedId
    // in currentState use the same numbers: 1 and 2 for the mail format, 0 and 1 for the proxy and
    // interface groups.
    group->addButton(option, index);
    return option;
}

QLineEdit *frmPreference::makeTextBox(const char *name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    return box;
}

QWidget *frmPreference::makeGeneralTab()
{
    // Created without a parent; addTab in the constructor takes ownership of the page.
    auto *page = new QWidget;
    chkAddRemove = makeCheckBox("chkAddRemove",
                                QStringLiteral("Always add undeliverable and unsubscribe email "
                                               "address to master Removed file."));
    // clicked fires only on a user's click, not on setChecked, so showState never runs
    // chkAddRemove_Click and sets delete-message's enabled state itself.
    connect(chkAddRemove, &QCheckBox::clicked, this, &frmPreference::chkAddRemove_Click);
    chkDeleteMessage = makeCheckBox(
        "chkDeleteMessage",
        QStringLiteral("Delete the message from the server after adding to the Removed file"));
    chkCheckMail = makeCheckBox("chkCheckMail", QStringLiteral("Check new message automatically"));
    chkTrayIcon =
        makeCheckBox("chkTrayIcon", QStringLiteral("Add to tray icon when minimize window"));
    chkContinueSend =
        makeCheckBox("chkContinueSend", QStringLiteral("Continue to send the mail campaign in the "
                                                       "Outbox folder if it is not completed or "));

    optMailFormat = new QButtonGroup(this);
    optMailFormat->setObjectName(QStringLiteral("optMailFormat"));
    QRadioButton *html = makeOption(optMailFormat, "optMailFormat", 1, QStringLiteral("HTML"));
    QRadioButton *plain =
        makeOption(optMailFormat, "optMailFormat", 2, QStringLiteral("Plain Text"));
    chkHTMLOnly = makeCheckBox("chkHTMLOnly", QStringLiteral("HTML Format only"));

    cboTransferEncoding = new QComboBox(this);
    cboTransferEncoding->setObjectName(QStringLiteral("cboTransferEncoding"));
    txtMaxthreads = makeTextBox("txtMaxthreads");
    txtMaxthreads->setFixedWidth(60);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chkAddRemove);
    auto *deleteRow = fieldRow({chkDeleteMessage});
    // The indent shows delete-message as depending on the Removed-file option above it, which
    // enables it.
    deleteRow->insertSpacing(0, IndentPixels);
    layout->addLayout(deleteRow);
    layout->addWidget(chkCheckMail);
    layout->addWidget(chkTrayIcon);
    layout->addWidget(chkContinueSend);
    layout->addWidget(continuationLabel(QStringLiteral("interrupted last time."), page));
    layout->addSpacing(8);
    layout->addLayout(
        fieldRow({buddyLabel(QStringLiteral("Default Mail Sending Format:"), html, page), html,
                  plain, chkHTMLOnly}));
    layout->addLayout(fieldRow(
        {buddyLabel(QStringLiteral("Send Mail Transfer Encoding:"), cboTransferEncoding, page),
         cboTransferEncoding}));
    layout->addLayout(fieldRow(
        {buddyLabel(QStringLiteral("Maximum Threads:"), txtMaxthreads, page), txtMaxthreads,
         new QLabel(QStringLiteral("(Between 10 - 65 recommended)"), page)}));
    layout->addStretch();
    return page;
}

QWidget *frmPreference::makeConnectionTab()
{
    auto *page = new QWidget;

    auto *connection = new QGroupBox(QStringLiteral("Internet Connection Setting"), page);
    optProxy = new QButtonGroup(this);
    optProxy->setObjectName(QStringLiteral("optProxy"));
    QRadioButton *direct =
        makeOption(optProxy, "optProxy", 0, QStringLiteral("Direct to internet"));
    QRadioButton *server = makeOption(optProxy, "optProxy", 1, QStringLiteral("Proxy Server"));
    // idClicked passes the button's id, 0 or 1, to optProxy_Click; like clicked, it does not fire
    // when showState checks a button.
    connect(optProxy, &QButtonGroup::idClicked, this, &frmPreference::optProxy_Click);
    txtProxy = makeTextBox("txtProxy");
    txtProxy->setMinimumWidth(200);
    // The option button before it is the proxy box's only caption.
    txtProxy->setAccessibleName(server->text());
    txtPort = makeTextBox("txtPort");
    txtPort->setFixedWidth(60);
    auto *connectionLayout = new QVBoxLayout(connection);
    connectionLayout->addWidget(
        wrappedLabel(QStringLiteral("A network proxy is used to provide additional security "
                                    "between your computer and the Internet and/or to increase "
                                    "performance between networks by reducing redundant traffic "
                                    "via caching. "),
                     connection));
    connectionLayout->addWidget(direct);
    connectionLayout->addLayout(fieldRow(
        {server, txtProxy, buddyLabel(QStringLiteral("Port"), txtPort, connection), txtPort}));

    auto *authentication = new QGroupBox(QStringLiteral("Authentication"), page);
    txtProxyUsername = makeTextBox("txtProxyUsername");
    txtProxyPassword = makeTextBox("txtProxyPassword");
    txtProxyPassword->setEchoMode(QLineEdit::Password);
    auto *authenticationLayout = new QVBoxLayout(authentication);
    authenticationLayout->addWidget(wrappedLabel(
        QStringLiteral("If your server or proxy requires authentication before allowing access "
                       "to the Internet, please enter your Username and Password below:"),
        authentication));
    authenticationLayout->addLayout(
        fieldRow({buddyLabel(QStringLiteral("Username:"), txtProxyUsername, authentication),
                  txtProxyUsername}));
    authenticationLayout->addLayout(
        fieldRow({buddyLabel(QStringLiteral("Password:"), txtProxyPassword, authentication),
                  txtProxyPassword}));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(connection);
    layout->addWidget(authentication);
    layout->addStretch();
    return page;
}

QWidget *frmPreference::makeFilterTab()
{
    auto *page = new QWidget;
    auto *frame = new QGroupBox(QStringLiteral("Filter Keywords"), page);

    lstFilter = new QListWidget(frame);
    lstFilter->setObjectName(QStringLiteral("lstFilter"));
    // A list takes no name from a label: the frame's title names it.
    lstFilter->setAccessibleName(frame->title());
    const QString captions[] = {QStringLiteral("&Edit"), QStringLiteral("&Remove"),
                                QStringLiteral("&Add")};
    // The size of cmdFilter sets how many buttons are made; captions has three entries, so indexes
    // 0 Edit, 1 Remove and 2 Add match the cases of cmdFilter_Click.
    for (int index = 0; index < int(cmdFilter.size()); ++index) {
        auto *button = new QPushButton(captions[index], frame);
        button->setObjectName(QStringLiteral("cmdFilter_%1").arg(index));
        // With auto-default off, a focused filter button does not become the dialog's default
        // button.
        button->setAutoDefault(false);
        // The index is captured by value, so each button reports its own place.
        connect(button, &QPushButton::clicked, this, [this, index] { cmdFilter_Click(index); });
        cmdFilter[index] = button;
    }
    txtKeyWord = makeTextBox("txtKeyWord");
    // Watched by eventFilter, which turns Enter here into Add.
    txtKeyWord->installEventFilter(this);

    auto *listButtons = new QVBoxLayout;
    listButtons->addWidget(cmdFilter[0]);
    listButtons->addWidget(cmdFilter[1]);
    listButtons->addStretch();
    auto *list = new QHBoxLayout;
    list->addWidget(lstFilter);
    list->addLayout(listButtons);
    auto *add = new QHBoxLayout;
    add->addWidget(txtKeyWord);
    add->addWidget(cmdFilter[2]);

    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(wrappedLabel(QStringLiteral("Your message will not be sent to "
                                                       "addresses containing the 'Keyword(s)' "
                                                       "entered below."),
                                        frame));
    frameLayout->addLayout(list);
    frameLayout->addWidget(
        buddyLabel(QStringLiteral("Enter the key word for the filter below"), txtKeyWord, frame));
    frameLayout->addLayout(add);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    return page;
}

QWidget *frmPreference::makeAdvancedTab()
{
    auto *page = new QWidget;
    chkSaveMail =
        makeCheckBox("chkSaveMail", QStringLiteral("Save incoming mail message on your hard disk"));
    connect(chkSaveMail, &QCheckBox::clicked, this, &frmPreference::chkSaveMail_Click);
    chkDeleteMailCache = makeCheckBox(
        "chkDeleteMailCache",
        QStringLiteral("Clean up the mail cache file each time a message is retreived"));
    chkWriteSMTPLog = makeCheckBox("chkWriteSMTPLog",
                                   QStringLiteral(" Write SMTP and POP mail server transmit "
                                                  "response to log file (Choose this option "));
    chkCheckRemoveList =
        makeCheckBox("chkCheckRemoveList", QStringLiteral("Automatically check email address "
                                                          "against the \"remove list\" before "
                                                          "send mail"));
    chkPersonalizeToField =
        makeCheckBox("chkPersonalizeToField", QStringLiteral("Personalize 'To' field"));
    chkConfirmReceive =
        makeCheckBox("chkConfirmReceive",
                     QStringLiteral("Prompt before retrieving new message from the mail box"));
    chkHideMailPopup = makeCheckBox(
        "chkHideMailPopup", QStringLiteral("Hide popup window when Sending and Receiving mail"));
    chkDeliveryNotification =
        makeCheckBox("chkDeliveryNotification", QStringLiteral("Enable delivery notification"));
    txtXMailer = makeTextBox("txtXMailer");
    txtXMailer->setMinimumWidth(250);
    txtEmailTrackingID = makeTextBox("txtEmailTrackingID");
    txtEmailTrackingID->setMinimumWidth(250);
    txtEmailTrackingID->setReadOnly(true);
    // Read-only until double-clicked; eventFilter then makes it editable for the rest of the
    // dialog's life.
    txtEmailTrackingID->installEventFilter(this);
    chkUseFQDN = makeCheckBox(
        "chkUseFQDN", QStringLiteral("Use FQDN for Email Validator(For advanced user only)"));

    auto *mode = new QGroupBox(QStringLiteral("Default interface mode"), page);
    optInterface = new QButtonGroup(this);
    optInterface->setObjectName(QStringLiteral("optInterface"));
    auto *modeLayout = new QHBoxLayout(mode);
    modeLayout->addWidget(
        makeOption(optInterface, "optInterface", 0, QStringLiteral("Classic interface")));
    modeLayout->addWidget(
        makeOption(optInterface, "optInterface", 1, QStringLiteral(" Wizard interface")));
    modeLayout->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chkSaveMail);
    auto *cacheRow = fieldRow({chkDeleteMailCache});
    // The indent shows cache cleanup as belonging to the save-mail option above it, which sets its
    // check mark.
    cacheRow->insertSpacing(0, IndentPixels);
    layout->addLayout(cacheRow);
    layout->addWidget(chkWriteSMTPLog);
    layout->addWidget(continuationLabel(
        QStringLiteral("ONLY if requested by software vendor for debugging purpose.)"), page));
    layout->addWidget(chkCheckRemoveList);
    layout->addWidget(chkPersonalizeToField);
    layout->addWidget(chkConfirmReceive);
    layout->addWidget(chkHideMailPopup);
    layout->addWidget(chkDeliveryNotification);
    layout->addLayout(fieldRow(
        {buddyLabel(QStringLiteral("Customize X-Mailer:"), txtXMailer, page), txtXMailer}));
    layout->addLayout(
        fieldRow({buddyLabel(QStringLiteral("Email Tracking ID:"), txtEmailTrackingID, page),
                  txtEmailTrackingID}));
    layout->addWidget(chkUseFQDN);
    layout->addWidget(mode);
    layout->addStretch();
    return page;
}

void frmPreference::Form_Load()
{
    // Called only from the constructor; a second call would add the encodings again. The items
    // must exist before showState so the stored TransferEncoding index has an entry to select.
    cboTransferEncoding->addItems(PreferenceForm::TransferEncodings());
    tabPreference->setCurrentIndex(GeneralTab);
    showState(m_form.Load());
}

void frmPreference::showState(const PreferenceFormState &s)
{
    // An index with no button in the group is ignored and the group is left as it was; a new group
    // has no checked button, so currentState would then read checkedId as -1.
    const auto choose = [](QButtonGroup *group, int index) {
        if (QAbstractButton *button = group->button(index))
            button->setChecked(true);
    };

    chkAddRemove->setChecked(s.AddRemove);
    chkDeleteMessage->setChecked(s.DeleteMessage);
    // The enabled state comes from the state, not from AddRemove, and currentState returns it as
    // read.
    chkDeleteMessage->setEnabled(s.DeleteMessageEnabled);
    chkCheckMail->setChecked(s.CheckMail);
    chkTrayIcon->setChecked(s.TrayIcon);
    chkContinueSend->setChecked(s.ContinueSend);
    choose(optMailFormat, s.MailFormat);
    chkHTMLOnly->setChecked(s.HTMLOnly);
    cboTransferEncoding->setCurrentIndex(s.TransferEncoding);
    txtMaxthreads->setText(s.MaxThreads);

    choose(optProxy, s.ProxyOption);
    // The proxy boxes' enabled state is stored on its own, apart from ProxyOption, and both boxes
    // always share it.
    txtProxy->setEnabled(s.ProxyBoxesEnabled);
    txtPort->setEnabled(s.ProxyBoxesEnabled);
    txtProxy->setText(s.Proxy);
    txtPort->setText(s.Port);
    txtProxyUsername->setText(s.ProxyUserName);
    txtProxyPassword->setText(s.ProxyPassword);

    // Cleared first so that showing a state again does not repeat the keywords.
    lstFilter->clear();
    lstFilter->addItems(s.Keywords);

    chkSaveMail->setChecked(s.SaveMail);
    chkDeleteMailCache->setChecked(s.DeleteMailCache);
    chkWriteSMTPLog->setChecked(s.WriteSMTPLog);
    chkCheckRemoveList->setChecked(s.CheckRemoveList);
    chkPersonalizeToField->setChecked(s.PersonalizeToField);
    chkConfirmReceive->setChecked(s.ConfirmReceive);
    chkHideMailPopup->setChecked(s.HideMailPopup);
    chkDeliveryNotification->setChecked(s.DeliveryNotification);
    txtXMailer->setText(s.XMailer);
    txtEmailTrackingID->setText(s.EmailTrackingID);
    chkUseFQDN->setChecked(s.UseFQDN);
    choose(optInterface, s.InterfaceOption);
}

PreferenceFormState frmPreference::currentState() const
{
    PreferenceFormState s;
    s.AddRemove = chkAddRemove->isChecked();
    s.DeleteMessage = chkDeleteMessage->isChecked();
    // Enabled states are read back too, so the form gets what the dialog showed.
    s.DeleteMessageEnabled = chkDeleteMessage->isEnabled();
    s.CheckMail = chkCheckMail->isChecked();
    s.TrayIcon = chkTrayIcon->isChecked();
    s.ContinueSend = chkContinueSend->isChecked();
    s.MailFormat = optMailFormat->checkedId();
    s.HTMLOnly = chkHTMLOnly->isChecked();
    s.TransferEncoding = cboTransferEncoding->currentIndex();
    s.MaxThreads = txtMaxthreads->text();

    s.ProxyOption = optProxy->checkedId();
    s.ProxyBoxesEnabled = txtProxy->isEnabled();
    s.Proxy = txtProxy->text();
    s.Port = txtPort->text();
    s.ProxyUserName = txtProxyUsername->text();
    s.ProxyPassword = txtProxyPassword->text();

    // Keywords keep the list's order, including any repeats, because Add does not check for them.
    for (int i = 0; i < lstFilter->count(); ++i)
        s.Keywords << lstFilter->item(i)->text();

    s.SaveMail = chkSaveMail->isChecked();
    s.DeleteMailCache = chkDeleteMailCache->isChecked();
    s.WriteSMTPLog = chkWriteSMTPLog->isChecked();
    s.CheckRemoveList = chkCheckRemoveList->isChecked();
    s.PersonalizeToField = chkPersonalizeToField->isChecked();
    s.ConfirmReceive = chkConfirmReceive->isChecked();
    s.HideMailPopup = chkHideMailPopup->isChecked();
    s.DeliveryNotification = chkDeliveryNotification->isChecked();
    s.XMailer = txtXMailer->text();
    s.EmailTrackingID = txtEmailTrackingID->text();
    s.UseFQDN = chkUseFQDN->isChecked();
    s.InterfaceOption = optInterface->checkedId();
    return s;
}

void frmPreference::cmdOK_Click()
{
    // On a refused save the dialog stays open; if Ok names no control, focus stays where it was.
    const PreferenceForm::OkResult result = m_form.Ok(currentState(), this);
    if (result.saved) {
        accept();
        return;
    }
    if (result.focus)
        focusControl(*result.focus);
}

// Switches to the control's tab first, because a widget on a hidden page cannot take focus.
void frmPreference::focusControl(PreferenceForm::Control control)
{
    switch (control) {
    case PreferenceForm::Control::MaxThreads:
        tabPreference->setCurrentIndex(GeneralTab);
        txtMaxthreads->setFocus();
        break;
    case PreferenceForm::Control::Proxy:
        tabPreference->setCurrentIndex(ConnectionTab);
        txtProxy->setFocus();
        break;
    case PreferenceForm::Control::Port:
        tabPreference->setCurrentIndex(ConnectionTab);
        txtPort->setFocus();
        break;
    }
}

void frmPreference::chkAddRemove_Click()
{
    // Clearing the Removed-file option disables delete-message but leaves its check mark as it
    // was.
    chkDeleteMessage->setEnabled(chkAddRemove->isChecked());
}

void frmPreference::chkSaveMail_Click()
{
    // Copies the check mark, not the enabled state: checking save-mail checks cache cleanup and
    // clearing it clears cleanup, and the user can still change cleanup afterwards.
    chkDeleteMailCache->setChecked(chkSaveMail->isChecked());
}

void frmPreference::optProxy_Click(int index)
{
    // The ids come from makeOption: 0 is direct, 1 is the proxy server.
    const bool viaProxy = index == 1;
    txtProxy->setEnabled(viaProxy);
    txtPort->setEnabled(viaProxy);
    // Choosing the proxy puts back the address and port the form loaded and replaces whatever was
    // typed; choosing direct leaves the text in the disabled boxes.
    if (viaProxy) {
        txtProxy->setText(m_form.LoadedProxy());
        txtPort->setText(m_form.LoadedPort());
    }
}

void frmPreference::cmdFilter_Click(int index)
{
    // value(0) gives null when nothing is selected, so Edit and Remove then change nothing, since
    // deleting null does nothing.
    QListWidgetItem *selected = lstFilter->selectedItems().value(0);
    switch (index) {
    case 0: // Edit: back into the box, to change and add again
        if (selected) {
            txtKeyWord->setText(selected->text());
            // Deleting the item also removes it from the list widget.
            delete selected;
        }
        break;
    case 1: // Remove
        delete selected;
        break;
    case 2: // Add, as typed
        // The blank test uses the trimmed text, but the keyword is added as typed, spaces
        // included; a blank entry stays in the box.
        if (!modStringParse::TrimBlanks(txtKeyWord->text()).isEmpty()) {
            lstFilter->addItem(txtKeyWord->text());
            txtKeyWord->clear();
        }
        break;
    }
}

bool frmPreference::eventFilter(QObject *watched, QEvent *event)
{
    // Any double-click makes the tracking ID editable, and nothing makes it read-only again while
    // the dialog exists.
    if (watched == txtEmailTrackingID && event->type() == QEvent::MouseButtonDblClick) {
        txtEmailTrackingID->setReadOnly(false);
    } else if (watched == txtKeyWord && event->type() == QEvent::KeyPress) {
        // Enter in the keyword box adds the keyword instead of pressing OK.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdFilter_Click(2);
            // Returning true swallows the key so the dialog never sees it; other keys reach the
            // box as usual.
            return true;
        }
    }
    // All other events go to the base filter and pass through unchanged.
    return QDialog::eventFilter(watched, event);
}
