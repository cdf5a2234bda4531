/*
 * A modal, fixed-size dialog with two pages on a stack: an information page whose Sign Up button
 * switches to the form, and the form with its contact and billing columns. Form_Load fills the
 * texts and choice lists from TrackingSignUp once both pages exist. Form() gathers the boxes into
 * a TrackingAccountForm, and cmdSubmit_Click checks and submits it while a progress bar in the
 * status bar marks the steps. m_requesting stays set for the length of the submission, and reject
 * and closeEvent refuse to close the dialog while it is.
 */
#include "frmCreateMailTrackingAccount.h"

#include "Clock.h"
#include "DialogParts.h"
#include "ImageLists.h"
#include "TextHelpers.h"
#include "TrackingSignUp.h"
#include "UserDialogs.h"
#include "clsRegister.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

using DialogParts::buddyLabel;

namespace {

const QString kCaption = QStringLiteral("Create Email Tracking Account");

template<typename Field> Field *named(Field *field, const char *name)
{
    // The widget is named and handed back, so it can be made, named and stored in a single line.
    field->setObjectName(QLatin1String(name));
    return field;
}

QLabel *boldLabel(const QString &text, QWidget *parent, int pointSizeDelta = 0)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // pointSizeDelta is added to the label's own size, e.g. +6 on a 9-point font gives 15 points.
    font.setPointSize(font.pointSize() + pointSizeDelta);
    label->setFont(font);
    return label;
}

QLabel *picture(const QPixmap &pixmap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The label is as big as its pixmap and centres it in any extra room the layout gives.
    label->setPixmap(pixmap);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPlainTextEdit *addressBox(const char *name, QWidget *parent)
{
    auto *box = named(new QPlainTextEdit(parent), name);
    // Tab moves on to the next field instead of typing a tab into the address.
    box->setTabChangesFocus(true);
    // The box is three text lines high plus 12 pixels, e.g. a 16-pixel line spacing gives 60.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 12);
    return box;
}

// A field with its hint label below it.
QWidget *withHint(QWidget *field, const QString &hint, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    // With no margins and 1 pixel of spacing, the hint sits right under its field and the pair
    // lines up with the other form rows.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(field);
    auto *label = new QLabel(hint, box);
    QFont font = label->font();
    // The hint is one point smaller than the label's default font.
    font.setPointSize(font.pointSize() - 1);
    label->setFont(font);
    layout->addWidget(label);
    return box;
}

// The text of a several-line box with CR LF line breaks, as the request
// has always carried them.
QString linesOf(const QPlainTextEdit *box)
{
    QString text = box->toPlainText();
    // QPlainTextEdit breaks lines with "\n", and each one becomes CrLf, e.g. "1 Main St\nSuite 2"
    // becomes two lines joined by CR LF.
    text.replace(QLatin1Char('\n'), CrLf);
    return text;
}

void fill(QComboBox *box, const QStringList &items)
{
    // The box is cleared first so a second fill replaces its entries instead of adding to them.
    box->clear();
    box->addItems(items);
    // Index 0 selects the first entry, e.g. "01" in the month box and the current year in the year
    // box.
    box->setCurrentIndex(0);
}

} // namespace

frmCreateMailTrackingAccount::frmCreateMailTrackingAccount(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmCreateMailTrackingAccount"));
    setWindowTitle(kCaption);
    setModal(true);

    // Page 0 is the information page and page 1 the form; the Sign Up handler switches by that
    // index.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(makeInfoPage());
    m_pages->addWidget(makeSignUpPage());

    sbrCreateEmailTrackingAccount = named(new QStatusBar(this), "sbrCreateEmailTrackingAccount");
    // Without a size grip the status bar offers no handle, which matches the fixed size set below.
    sbrCreateEmailTrackingAccount->setSizeGripEnabled(false);
    pbrProgress = named(new QProgressBar(this), "pbrProgress");
    pbrProgress->setTextVisible(false);
    pbrProgress->setFixedWidth(160);
    sbrCreateEmailTrackingAccount->addPermanentWidget(pbrProgress);
    // The progress bar stays hidden until a submission starts.
    pbrProgress->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages);
    layout->addWidget(sbrCreateEmailTrackingAccount);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized and it
    // grows or shrinks with the page shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load runs last because it fills labels and boxes made by both page builders.
    Form_Load();
}

QWidget *frmCreateMailTrackingAccount::makeInfoPage()
{
    // picInfo is kept as a member and also returned as the page.
    picInfo = named(new QWidget(this), "picInfo");
    auto *title = boldLabel(QStringLiteral("Lumetra"), picInfo, 6);
    lblDescription = named(new QLabel(picInfo), "lblDescription");
    lblDescription->setWordWrap(true);
    cmdMoreInfo = DialogParts::button(QStringLiteral("&More Info"), "cmdMoreInfo", picInfo);
    cmdSignUp = DialogParts::button(QStringLiteral("Sign Up"), "cmdSignUp", picInfo);
    cmdClose_1 = DialogParts::button(QStringLiteral("Close"), "cmdClose_1", picInfo);
    // Enter on the information page goes to the form.
    cmdSignUp->setDefault(true);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addSpacing(8);
    text->addWidget(lblDescription);
    text->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(picture(ImageLists::SplashArtwork(), picInfo), 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    // The program icon sits at the top right, aligned with the top of the artwork on the left.
    top->addWidget(picture(ImageLists::ProgramIcon().pixmap(48, 48), picInfo), 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(picInfo);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top, 1);
    layout->addLayout(DialogParts::buttonRow({cmdMoreInfo, cmdSignUp, cmdClose_1}));

    connect(cmdMoreInfo, &QPushButton::clicked, this,
            &frmCreateMailTrackingAccount::cmdMoreInfo_Click);
    connect(cmdSignUp, &QPushButton::clicked, this, [this] {
        // Page 1 is shown and the focus goes to the name, the first field ValidateInput checks.
        m_pages->setCurrentIndex(1);
        txtName->setFocus();
    });
    // close() goes through closeEvent, so this button is refused too while a request runs.
    connect(cmdClose_1, &QPushButton::clicked, this, &QDialog::close);
    return picInfo;
}

QWidget *frmCreateMailTrackingAccount::makeSignUpPage()
{
    auto *page = new QWidget(this);

    auto *picDetails = named(new QFrame(page), "picDetails");
    picDetails->setAutoFillBackground(true);
    QPalette strip = picDetails->palette();
    // The strip takes the base colour, the background of text fields, in place of the window
    // colour.
    strip.setColor(QPalette::Window, strip.color(QPalette::Base));
    picDetails->setPalette(strip);
    lblDetails = named(new QLabel(picDetails), "lblDetails");
    lblDetails->setWordWrap(true);
    auto *stripText = new QVBoxLayout;
    stripText->addWidget(
        boldLabel(QStringLiteral("Create an Email Tracking account"), picDetails, 2));
    stripText->addWidget(lblDetails);
    auto *stripLayout = new QHBoxLayout(picDetails);
    stripLayout->setContentsMargins(12, 8, 12, 8);
    stripLayout->addLayout(stripText, 1);
    stripLayout->addWidget(picture(ImageLists::ProgramIcon().pixmap(32, 32), picDetails));

    // Made in the order the keyboard visits them: contact, then billing.
    txtName = named(new QLineEdit(page), "txtName");
    txtEmail = named(new QLineEdit(page), "txtEmail");
    txtAddress = addressBox("txtAddress", page);
    txtCity = named(new QLineEdit(page), "txtCity");
    txtState = named(new QLineEdit(page), "txtState");
    txtZipCode = named(new QLineEdit(page), "txtZipCode");
    cboCountry = named(new QComboBox(page), "cboCountry");
    txtFax = named(new QLineEdit(page), "txtFax");
    txtWebSite = named(new QLineEdit(page), "txtWebSite");
    txtPhone = named(new QLineEdit(page), "txtPhone");
    txtCompanyName = named(new QLineEdit(page), "txtCompanyName");
    txtBillingAddress = addressBox("txtBillingAddress", page);
    chkBillingAddress =
        named(new QCheckBox(QStringLiteral("Same as contact address"), page), "chkBillingAddress");
    txtCardName = named(new QLineEdit(page), "txtCardName");
    txtCreditCardNumber = named(new QLineEdit(page), "txtCreditCardNumber");
    cboCreditCardType = named(new QComboBox(page), "cboCreditCardType");
    cboMM = named(new QComboBox(page), "cboMM");
    cboYY = named(new QComboBox(page), "cboYY");
    txtSecurityCode = named(new QLineEdit(page), "txtSecurityCode");
    // Both boxes are editable, so a month or year outside the lists can be typed; Form() takes
    // currentText, whether typed or chosen.
    cboMM->setEditable(true);
    cboYY->setEditable(true);

    auto *contact = new QFormLayout;
    contact->addRow(boldLabel(QStringLiteral("Contact information:"), page));
    contact->addRow(buddyLabel(QStringLiteral("Name:"), txtName, page), txtName);
    contact->addRow(buddyLabel(QStringLiteral("Email:"), txtEmail, page), txtEmail);
    contact->addRow(buddyLabel(QStringLiteral("Address:"), txtAddress, page), txtAddress);
    contact->addRow(buddyLabel(QStringLiteral("City/Town:"), txtCity, page), txtCity);
    contact->addRow(buddyLabel(QStringLiteral("State or Province:"), txtState, page), txtState);
    contact->addRow(buddyLabel(QStringLiteral("Postal/Zip code:"), txtZipCode, page), txtZipCode);
    contact->addRow(buddyLabel(QStringLiteral("Country:"), cboCountry, page), cboCountry);
    contact->addRow(buddyLabel(QStringLiteral("Fax:"), txtFax, page), txtFax);
    contact->addRow(buddyLabel(QStringLiteral("WebSite:"), txtWebSite, page), txtWebSite);
    contact->addRow(buddyLabel(QStringLiteral("Phone:"), txtPhone, page), txtPhone);

    auto *expiry = new QHBoxLayout;
    expiry->addWidget(cboMM);
    expiry->addWidget(new QLabel(QStringLiteral("/"), page));
    expiry->addWidget(cboYY);
    expiry->addStretch();
    auto *billingAddress = new QVBoxLayout;
    billingAddress->addWidget(txtBillingAddress);
    billingAddress->addWidget(chkBillingAddress);

    auto *billing = new QFormLayout;
    billing->addRow(boldLabel(QStringLiteral("Billing information(option):"), page));
    billing->addRow(buddyLabel(QStringLiteral("Company Name:"), txtCompanyName, page),
                    txtCompanyName);
    billing->addRow(buddyLabel(QStringLiteral("Billing address:"), txtBillingAddress, page),
                    billingAddress);
    billing->addRow(buddyLabel(QStringLiteral("Name on card:"), txtCardName, page), txtCardName);
    billing->addRow(
        buddyLabel(QStringLiteral("Card number:"), txtCreditCardNumber, page),
        withHint(txtCreditCardNumber, QStringLiteral("contains no space or hypen"), page));
    billing->addRow(buddyLabel(QStringLiteral("Credit card type:"), cboCreditCardType, page),
                    cboCreditCardType);
    billing->addRow(buddyLabel(QStringLiteral("Expiry date:"), cboMM, page), expiry);
    billing->addRow(
        buddyLabel(QStringLiteral("Security code:"), txtSecurityCode, page),
        withHint(txtSecurityCode, QStringLiteral("Last 3 digits on the signature panel"), page));

    auto *cost = new QLabel(QStringLiteral("US$50 per year for 5,000 page views per month, if "
                                           "exceed it will cost AU$5.00 per 1,000 page view."),
                            page);
    cost->setWordWrap(true);
    auto *costRow = new QHBoxLayout;
    costRow->addWidget(boldLabel(QStringLiteral("Cost:"), page), 0, Qt::AlignTop);
    costRow->addWidget(cost, 1);

    cmdSubmit = DialogParts::button(QStringLiteral("Sign Up"), "cmdSubmit", page);
    cmdClose_0 = DialogParts::button(QStringLiteral("Close"), "cmdClose_0", page);
    cmdSubmit->setDefault(true);

    // Both columns start at the top, whatever their heights.
    auto *columns = new QHBoxLayout;
    // Each column gets a stretch below it and an equal share of the width.
    for (QFormLayout *column : {contact, billing}) {
        auto *top = new QVBoxLayout;
        top->addLayout(column);
        top->addStretch();
        columns->addLayout(top, 1);
    }
    // Index 1 falls between the two columns and gives 16 pixels of space.
    columns->insertSpacing(1, 16);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 8);
    body->addLayout(columns);
    body->addLayout(costRow);
    body->addLayout(DialogParts::buttonRow({cmdSubmit, cmdClose_0}));

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picDetails);
    layout->addLayout(body);

    // toggled fires on every change, but only checking copies the address; unchecking leaves the
    // billing address as it is.
    connect(chkBillingAddress, &QCheckBox::toggled, this,
            &frmCreateMailTrackingAccount::chkBillingAddress_Click);
    connect(cmdSubmit, &QPushButton::clicked, this, &frmCreateMailTrackingAccount::cmdSubmit_Click);
    connect(cmdClose_0, &QPushButton::clicked, this, &QDialog::close);
    return page;
}

void frmCreateMailTrackingAccount::Run(QWidget *owner)
{
    // The dialog lives on the stack and runs through exec, so Run returns once it closes and the
    // dialog is destroyed then.
    frmCreateMailTrackingAccount dialog(owner);
    dialog.exec();
}

void frmCreateMailTrackingAccount::Form_Load()
{
    lblDescription->setText(TrackingSignUp::Description());
    lblDetails->setText(TrackingSignUp::Details());
    fill(cboCountry, TrackingSignUp::Countries());
    fill(cboCreditCardType, TrackingSignUp::CardTypes());
    fill(cboMM, TrackingSignUp::Months());
    // The year list starts from Clock's current year, read when the dialog opens.
    fill(cboYY, TrackingSignUp::Years(Clock::currentDateTime().date()));
}

TrackingAccountForm frmCreateMailTrackingAccount::Form() const
{
    TrackingAccountForm form;
    form.name = txtName->text();
    form.Email = txtEmail->text();
    form.company = txtCompanyName->text();
    form.Address = linesOf(txtAddress);
    form.City = txtCity->text();
    form.State = txtState->text();
    form.Postcode = txtZipCode->text();
    form.Country = cboCountry->currentText();
    form.Fax = txtFax->text();
    form.WebSite = txtWebSite->text();
    form.phone = txtPhone->text();
    form.CardAddress = linesOf(txtBillingAddress);
    form.CardName = txtCardName->text();
    form.CardNo = txtCreditCardNumber->text();
    form.CardType = cboCreditCardType->currentText();
    // Month and year are joined as shown, e.g. "03" and "27" give "03/27".
    form.CardExpiry = cboMM->currentText() + QLatin1Char('/') + cboYY->currentText();
    form.SecCode = txtSecurityCode->text();
    return form;
}

void frmCreateMailTrackingAccount::cmdMoreInfo_Click()
{
    // The button only opens the information page in the user's browser; the dialog's state is
    // unchanged.
    clsRegister::OpenWebAddress(MakerValues::TrackingInfoPage);
}

void frmCreateMailTrackingAccount::chkBillingAddress_Click(bool checked)
{
    // Only a check copies. The copy is a one-time snapshot, so later edits to the contact address
    // do not follow.
    if (checked)
        txtBillingAddress->setPlainText(txtAddress->toPlainText());
}

void frmCreateMailTrackingAccount::setStatus(const QString &text)
{
    // showMessage has no timeout, so the text stays until the next status.
    sbrCreateEmailTrackingAccount->showMessage(text);
}

void frmCreateMailTrackingAccount::cmdSubmit_Click()
{
    const TrackingAccountForm form = Form();
    // On a refused form the message is shown, the focus goes to the field the problem names, and
    // nothing is sent.
    if (const auto problem = TrackingSignUp::ValidateInput(form)) {
        UserDialogs::message(this, QMessageBox::Information, windowTitle(), problem->message);
        (problem->field == TrackingSignUp::Field::Name ? txtName : txtEmail)->setFocus();
        return;
    }

    // Both buttons are disabled and m_requesting is set before the call, so reject and closeEvent
    // refuse to close while it runs.
    cmdSubmit->setEnabled(false);
    cmdClose_0->setEnabled(false);
    m_requesting = true;
    setStatus(QStringLiteral("Please wait while creating your email tracking account ...."));
    // The bar counts 3 steps: 1 while the request runs and 2 once it returns. It is then reset to
    // 0 and hidden in both outcomes.
    pbrProgress->setMaximum(3);
    pbrProgress->setValue(1);
    pbrProgress->show();

    const QString error = TrackingSignUp::Submit(m_client, form);

    // The flag is cleared as soon as the call returns, before any message, so the dialog can be
    // closed again from that point on.
    m_requesting = false;
    // Close comes back in both outcomes, but Sign Up only after a failure, so a created account is
    // not submitted twice from this dialog.
    cmdClose_0->setEnabled(true);
    pbrProgress->setValue(2);
    if (error.isEmpty()) {
        // The card data is needed no longer.
        txtCreditCardNumber->clear();
        txtSecurityCode->clear();
        setStatus(QStringLiteral("Created Email Tracking Account successfully."));
        UserDialogs::message(
            this, QMessageBox::Information, kCaption,
            QStringLiteral("Your Email Tracking Account has been created successfully.") + CrLf
                + CrLf);
    } else {
        setStatus(QStringLiteral("Create email tracking account failed."));
        // The error shown is Submit's masked text, the same one written to the error log.
        UserDialogs::message(this, QMessageBox::NoIcon, QStringLiteral("Email Tracking Account"),
                             QStringLiteral("Create account failed.") + CrLf
                                 + QStringLiteral("Error: ") + error);
        cmdSubmit->setEnabled(true);
    }
    pbrProgress->setValue(0);
    pbrProgress->hide();
}

void frmCreateMailTrackingAccount::reject()
{
    // Escape reaches reject, and the request keeps the dialog open by skipping QDialog::reject.
    if (!m_requesting)
        QDialog::reject();
}

void frmCreateMailTrackingAccount::closeEvent(QCloseEvent *event)
{
    // The title bar's close is ignored while m_requesting is set; otherwise QDialog closes as
    // usual.
    if (m_requesting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
