/*
 * Builds a four-page wizard and hands the pages to WizardFrame, which supplies the title line and
 * the Cancel, Back and Next buttons. Movement between pages, the caption number and the checks on
 * the details page all come from a DraftWizardSteps value that route() rebuilds from the current
 * radio choices on each call. Leaving step 3 requires its details to pass the check, and at step 4
 * Next acts as Finish: SaveTemplate copies the typed details into the new template object and
 * records the chosen template. Cancel, Esc and the close box all reach CloseForm's confirmation,
 * and m_hiding lets the close through once the dialog is done.
 */
#include "frmNewTemplateWizard.h"

#include "DefaultTemplateList.h"
#include "ProgramInfo.h"
#include "TypingLimit.h"
#include "UserDialogs.h"
#include "WizardFrame.h"
#include "clsFileController.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// SetStep appends route's caption number for the step, so the number in the title can differ from
// the page index.
const QString WizardCaptionStart = QStringLiteral("Message Draft Wizard - Step ");

QLabel *wrappedText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

frmNewTemplateWizard::frmNewTemplateWizard(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewTemplateWizard"));
    setWindowTitle(QStringLiteral("Message Draft Wizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // The wait cursor covers page building and the template list load, and is restored at the
    // constructor's end.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // Index 0 of fraStep stays empty so that step numbers match indexes; the frame receives pages
    // 1 to 4 through begin() + 1.
    fraStep[1] = makeOptionPage();
    fraStep[2] = makeTemplatePage();
    fraStep[3] = makeDetailsPage();
    fraStep[4] = makeFinishPage();
    m_frame = std::make_unique<WizardFrame>(
        this, style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32),
        QList<QWidget *>{fraStep.begin() + 1, fraStep.end()}, QSize(520, 320));
    // These are aliases to widgets the frame owns; the wizard does not create its own buttons.
    lblTitle = m_frame->lblTitle;
    cmdCancel = m_frame->cmdCancel;
    cmdBack = m_frame->cmdBack;
    cmdNext = m_frame->cmdNext;

    connect(cmdCancel, &QPushButton::clicked, this, &frmNewTemplateWizard::CloseForm);
    connect(cmdBack, &QPushButton::clicked, this, &frmNewTemplateWizard::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmNewTemplateWizard::cmdNext_Click);
    // cmdOpen and templates only exist once makeDetailsPage and makeTemplatePage have run, so
    // these connections must come after the pages are built.
    connect(cmdOpen, &QToolButton::clicked, this, &frmNewTemplateWizard::cmdOpen_Click);
    // A double-click advances only when the list has rows, so an empty list cannot move the wizard
    // on from the template page.
    connect(templates, &DefaultTemplateList::RowDoubleClicked, this, [this] {
        if (templates->count() > 0)
            cmdNext_Click();
    });

    // A fresh template object is made here and filled at Finish; setObject can replace it before
    // then.
    m_object = clsTemplatePtr::create();
    templates->Load();
    SetStep(1);
    QGuiApplication::restoreOverrideCursor();
}

QWidget *frmNewTemplateWizard::makeOptionPage()
{
    auto *page = new QWidget;
    // The defaults are a blank message in HTML format: optTemplateContent1 and optFormat1 start
    // checked.
    optTemplateContent1 = new QRadioButton(QStringLiteral("Create a new blank message"), page);
    optTemplateContent1->setObjectName(QStringLiteral("optTemplateContent1"));
    optTemplateContent1->setChecked(true);
    optTemplateContent2 = new QRadioButton(
        QStringLiteral("Create a message with our default template(HTML format only)"), page);
    optTemplateContent2->setObjectName(QStringLiteral("optTemplateContent2"));
    // The group makes the two content options exclusive. The format options have the group box as
    // their parent, so they form a separate set of their own.
    auto *content = new QButtonGroup(page);
    content->addButton(optTemplateContent1);
    content->addButton(optTemplateContent2);

    auto *frame = new QGroupBox(QStringLiteral("Message Format"), page);
    frame->setObjectName(QStringLiteral("fraFormat"));
    optFormat1 = new QRadioButton(QStringLiteral("HTML(Rich Text)"), frame);
    optFormat1->setObjectName(QStringLiteral("optFormat1"));
    optFormat1->setChecked(true);
    optFormat2 = new QRadioButton(QStringLiteral("Plain Text"), frame);
    optFormat2->setObjectName(QStringLiteral("optFormat2"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(wrappedText(
        QStringLiteral("There are two message formats: HTML(Rich Text) or Plain Text format. HTML "
                       "format allows you to format your text with different color, set font size "
                       "and insert pictures in your message."),
        frame));
    frameLayout->addWidget(
        new QLabel(QStringLiteral("What message format do you want to use?"), frame));
    frameLayout->addWidget(optFormat1);
    frameLayout->addWidget(optFormat2);

    // Only a blank message has a choice of format.
    connect(optTemplateContent2, &QRadioButton::toggled, this, [this](bool templateChosen) {
        // The template option starts unchecked, so both format options start enabled. A disabled
        // format option keeps its checked state, and route() still reads it.
        optFormat1->setEnabled(!templateChosen);
        optFormat2->setEnabled(!templateChosen);
    });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedText(
        QStringLiteral("Please specify how would you like your message to be created:"), page));
    layout->addWidget(optTemplateContent1);
    // The 20-pixel indent places the format box under the blank-message option it belongs to.
    auto *indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(frame);
    layout->addLayout(indented);
    layout->addWidget(optTemplateContent2);
    layout->addStretch();
    return page;
}

QWidget *frmNewTemplateWizard::makeTemplatePage()
{
    auto *page = new QWidget;
    // This list is the one the constructor connects to and loads; it must exist before those
    // calls.
    templates = new DefaultTemplateList(DefaultTemplateList::Style::Wizard, page);
    auto *label =
        new QLabel(QStringLiteral("Please select a default template from the list below:"), page);
    label->setBuddy(templates->lvwDefaulttemplate);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(templates, 1);
    return page;
}

QWidget *frmNewTemplateWizard::makeDetailsPage()
{
    auto *page = new QWidget;
    txtName = new QLineEdit(page);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtSubject = new QLineEdit(page);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtFileLocation = new QLineEdit(page);
    txtFileLocation->setObjectName(QStringLiteral("txtFileLocation"));
    // The limits passed are 100 characters for the name and 255 for the subject and the file
    // location.
    TypingLimit::apply(txtName, 100);
    TypingLimit::apply(txtSubject, 255);
    TypingLimit::apply(txtFileLocation, 255);
    cmdOpen = new QToolButton(page);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    cmdOpen->setToolTip(QStringLiteral("Specify a new file location to be saved"));
    // The button shows only an icon, so its tooltip also serves as its accessible name.
    cmdOpen->setAccessibleName(cmdOpen->toolTip());

    // Each caption label is tied to its field as buddy, so the label's mnemonic moves focus to the
    // field.
    const auto label = [page](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedText(
        QStringLiteral("The Message Draft Wizard allows you to create a Message Draft. This allows "
                       "you to re-use the Draft in future eMailings. A Message Draft can be a "
                       "template of your message format, or an actual message. It helps you to "
                       "easily manage your message(s)."),
        page));
    layout->addSpacing(8);
    layout->addWidget(label(QStringLiteral("Please specify a name for this message:"), txtName));
    layout->addWidget(txtName);
    layout->addWidget(
        label(QStringLiteral("Please enter a subject for this message:"), txtSubject));
    layout->addWidget(txtSubject);
    layout->addWidget(label(QStringLiteral("Please specify the file location you want to save this "
                                           "message:"),
                            txtFileLocation));
    auto *location = new QHBoxLayout;
    location->addWidget(txtFileLocation, 1);
    location->addWidget(cmdOpen);
    layout->addLayout(location);
    layout->addStretch();
    return page;
}

QWidget *frmNewTemplateWizard::makeFinishPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedText(
        QStringLiteral("That's all the information the wizard needs to create your message."),
        page));
    layout->addSpacing(8);
    layout->addWidget(wrappedText(
        QStringLiteral("Click the \"Finish\" button, the wizard will create a message."), page));
    layout->addStretch();
    return page;
}

void frmNewTemplateWizard::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // A null catalog is ignored, and the previous catalog stays.
    if (catalog)
        m_catalog = catalog;
}

DraftWizardSteps frmNewTemplateWizard::route() const
{
    // The value is rebuilt on every call from the live radio states. Changing an option on page 1
    // therefore changes later navigation, captions and checks.
    DraftWizardSteps steps;
    steps.blankMessage = optTemplateContent1->isChecked();
    steps.plainText = optFormat2->isChecked();
    return steps;
}

void frmNewTemplateWizard::SetStep(int step)
{
    // The title comes from DraftWizardSteps by step number. The flag passed is false only on step
    // 1.
    m_frame->showPage(step, DraftWizardSteps::Title(step), step > 1);
    // Only steps 3 and 4 change the Finish state. Moving to step 3, including going back from 4,
    // clears it, so Next again advances instead of finishing.
    if (step == 3)
        m_frame->setFinish(false);
    else if (step == 4)
        m_frame->setFinish(true);
    setWindowTitle(WizardCaptionStart + QString::number(route().CaptionNumber(step)));
    // m_step is updated last; NextStep, BackStep and ValidInputData all read it to know the page
    // on show.
    m_step = step;
}

void frmNewTemplateWizard::cmdNext_Click()
{
    // At Finish the details are copied into the object before the dialog ends, and Cancelled
    // becomes false only on this path.
    if (m_frame->isFinish()) {
        SaveTemplate();
        m_cancelled = false;
        // Setting m_hiding before done() lets any close event that follows pass without the cancel
        // question.
        m_hiding = true;
        done(QDialog::Accepted);
        return;
    }
    NextStep();
}

void frmNewTemplateWizard::NextStep()
{
    // Step 4 is handled by Finish in cmdNext_Click, and an out-of-range step does nothing. If
    // validation fails, the wizard stays on its page.
    if (m_step < 1 || m_step > 3 || !ValidInputData())
        return;
    SetStep(route().NextStep(m_step));
}

void frmNewTemplateWizard::cmdBack_Click()
{
    BackStep();
}

void frmNewTemplateWizard::BackStep()
{
    // Step 1 has no page before it.
    if (m_step < 2)
        return;
    SetStep(route().PreviousStep(m_step));
}

bool frmNewTemplateWizard::ValidInputData()
{
    // Only the details page is checked; every other step passes.
    if (m_step != 3)
        return true;
    // CheckDetails returns a failure holding a message and the field concerned, or nothing when
    // all three values pass.
    const std::optional<DraftWizardSteps::Failure> failure =
        route().CheckDetails(txtName->text(), txtSubject->text(), txtFileLocation->text());
    if (!failure)
        return true;
    UserDialogs::message(this, QMessageBox::Warning, windowTitle(), failure->text);
    // Name selects txtName and Subject selects txtSubject; any other field value selects the file
    // location box, which then gets focus.
    QLineEdit *field = failure->field == DraftWizardSteps::Field::Name      ? txtName
                       : failure->field == DraftWizardSteps::Field::Subject ? txtSubject
                                                                            : txtFileLocation;
    field->setFocus();
    return false;
}

void frmNewTemplateWizard::cmdOpen_Click()
{
    // The filter index starts at 1 and is passed by pointer; its value after the call is not used
    // here.
    qint16 filterIndex = 1;
    // The current location text is passed as the dialog's starting path, and the filter comes from
    // the current route.
    const QString path = clsFileController().GetFileName(1, route().FileFilter(),
                                                         txtFileLocation->text(), &filterIndex);
    // An empty path means the dialog was cancelled, and the field keeps its text.
    if (path.isEmpty())
        return;
    // Choosing an existing file asks whether to overwrite it, with No as the default. Any answer
    // but Yes keeps the old text. Nothing is written here; only the path is recorded.
    if (QFileInfo::exists(path)
        && UserDialogs::message(
               this, QMessageBox::Information, ProgramInfo::Title,
               QStringLiteral("The File '") + path
                   + QStringLiteral("' already exists. Do you want to overwrite it "
                                    "when saving?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    txtFileLocation->setText(path);
}

void frmNewTemplateWizard::SaveTemplate()
{
    const DraftWizardSteps steps = route();
    // The key is empty for a blank message or an empty list. For example, a chosen template with
    // three listed rows gives the selected row's key.
    m_defaultTemp =
        steps.blankMessage || templates->count() == 0 ? QString() : templates->SelectedKey();
    // Only the name, subject and location are set here; the object's other fields keep their
    // values.
    m_object->Name = txtName->text();
    m_object->Subject = txtSubject->text();
    m_object->FileLocation = txtFileLocation->text();
}

void frmNewTemplateWizard::CloseForm()
{
    const auto answer = UserDialogs::message(
        this, QMessageBox::Question, windowTitle(),
        QStringLiteral("If you cancel the wizard now, all the changes you have made in this wizard "
                       "will be lost.\r\n\r\nAre you sure you want to cancel the wizard now?"),
        QMessageBox::Yes | QMessageBox::No);
    // Any answer but Yes leaves the wizard open on its current step.
    if (answer != QMessageBox::Yes)
        return;
    // The object is left as it is; only the Cancelled flag tells the caller nothing was made.
    m_cancelled = true;
    m_hiding = true;
    done(QDialog::Rejected);
}

void frmNewTemplateWizard::reject()
{
    // Esc asks first, as Cancel does.
    CloseForm();
}

// Once done() has been called, the close goes through. Until then the event is ignored first, so
// the window stays open if the user says No; a Yes closes it through done().
void frmNewTemplateWizard::closeEvent(QCloseEvent *event)
{
    if (m_hiding) {
        event->accept();
        return;
    }
    event->ignore();
    CloseForm();
}
