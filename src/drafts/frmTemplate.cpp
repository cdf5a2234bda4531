/*
 * Builds and runs the message-draft editor window: menus, a tool bar, a header of name, subject
 * and file location, and a MessageBodyPane holding the body in HTML or plain-text mode. The
 * constructor ties the pane's signals and the header boxes to two marks, m_bHeaderChanged and
 * m_bBodyChanged, which IsChanged combines with the HTML document's own dirty mark. The first show
 * runs Form_Load, which fills the form from the draft (ResetForm) or, on the wizard's path, from
 * the default template file (ResetFormWithDefaultTemp), so Prepare, setTemplate and setCatalog
 * must come before that show. Saving writes the body file first, then the record through
 * DraftRecord, then asks the main window's callback to refresh its list. m_sCurrentDir is set as
 * the current folder before each file dialog and read back after it, so each dialog opens where
 * the last one ended.
 */
#include "frmTemplate.h"

#include "ControlType.h"
#include "DHTMLEdit.h"
#include "LogFiles.h"
#include "MessageBodyPane.h"
#include "ProgramInfo.h"
#include "TypingLimit.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "clsMessageEdit.h"
#include "clsRegister.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used both by setCaption and by the txtName handler, so the caption keeps one prefix however it
// was set.
const QString DraftCaptionStart = QStringLiteral("Message Draft - ");
// Pipe-separated description and pattern pairs for clsFileController::GetFileName; HtmlFilter
// serves opening any body and saving HTML, TextFilter only saving plain text in SaveTextFile.
const QString HtmlFilter = QStringLiteral(
    "HTML files (*.htm;*.html)|*.htm;*.html|Text files (*.txt)|*.txt|All files (*.*)|*.*");
const QString TextFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");

// The row of the draft folder in the main window's list.
const QString TemplateFolderKey = QStringLiteral("template");
// RefreshTemplateList appends the draft's id, so id 42 gives the row key "Template_ID=42".
const QString TemplateRowKey = QStringLiteral("Template_ID=");

// The hourglass for as long as it lives.
class Hourglass
{
public:
    // The destructor restores the cursor on every way out of the scope, early returns included,
    // which SaveChanges relies on.
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is barred because each copy would restore the override cursor once more than it was
    // set.
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace

frmTemplate::frmTemplate(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTemplate"));
    setWindowTitle(QStringLiteral("Message Template"));
    makeMenus();
    makeToolBar();

    auto *central = new QWidget(this);
    m_body = new MessageBodyPane(central);
    m_body->setObjectName(QStringLiteral("MessageBody"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 6, 8, 12);
    layout->setSpacing(6);
    // makeHeader creates txtName, txtSubject and txtFileLocation, which the loop and the
    // connections below dereference, so it must run before them.
    layout->addWidget(makeHeader());
    layout->addWidget(m_body, 1);
    setCentralWidget(central);
    resize(760, 560);
    setMinimumSize(420, 320);

    for (QWidget *box : {txtName, txtSubject, txtFileLocation})
        m_body->TrackTarget(box);
    connect(m_body, &MessageBodyPane::EditButtonsChanged, this, &frmTemplate::UpdateEditToolBarUI);
    // Plain-text edits and applied source only reach the body mark; HTML edits also show through
    // DHTMLMsg->IsDirty in IsChanged.
    connect(m_body, &MessageBodyPane::PlainTextChanged, this, [this] { m_bBodyChanged = true; });
    connect(m_body, &MessageBodyPane::SourceApplied, this, [this] { m_bBodyChanged = true; });
    connect(m_body, &MessageBodyPane::UndoStateChanged, this, [this](bool undo, bool redo) {
        // List index is the item number less one, so index 0 and 1 are edit items 1 and 2, the
        // ones the Undo tool button calls.
        mnuEditItem[0]->setEnabled(undo);
        mnuEditItem[1]->setEnabled(redo);
    });
    connect(m_body, &MessageBodyPane::ModeChanged, this, [this](DraftFile::Mode mode) {
        // Index 0 is "Rich Text(HTML)" and index 1 "Plain Text", in caption order.
        mnuFormatItem[0]->setChecked(mode == DraftFile::HtmlMode);
        mnuFormatItem[1]->setChecked(mode == DraftFile::PlainTextMode);
    });
    connect(txtName, &QLineEdit::textChanged, this, [this](const QString &name) {
        // An emptied name leaves the last caption in place; only setCaption shows "New Message".
        if (!name.isEmpty())
            setWindowTitle(DraftCaptionStart + name);
        m_bHeaderChanged = true;
    });
    connect(txtSubject, &QLineEdit::textChanged, this, [this] { m_bHeaderChanged = true; });
    // A new location sets the body mark too, since the body has not yet been written to that file.
    connect(txtFileLocation, &QLineEdit::textChanged, this, [this] {
        m_bHeaderChanged = true;
        m_bBodyChanged = true;
    });
    // The pane gets an edit object before any load; both reset paths replace it with a fresh one.
    newMessageEdit();
}

frmTemplate::~frmTemplate() = default;

void frmTemplate::makeMenus()
{
    // Turns a member handler into a callable taking the item number, bound to this window.
    const auto on = [this](void (frmTemplate::*handler)(int)) {
        return [this, handler](int item) {
            (this->*handler)(item);
        };
    };
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Handler numbers follow caption order from 1 with separators counted, so New is 1, Open 2,
    // Save 4, Save As 5 and Close 7, as mnuFileItem_Click expects.
    mnuFileItem = MessageBodyPane::AddMenuItems(mnuFile, QStringLiteral("mnuFileItem"),
                                                {QStringLiteral("&New"), QStringLiteral("&Open"),
                                                 QStringLiteral("-"), QStringLiteral("&Save"),
                                                 QStringLiteral("Save &As"), QStringLiteral("-"),
                                                 QStringLiteral("&Close")},
                                                this, on(&frmTemplate::mnuFileItem_Click));
    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditItem = MessageBodyPane::AddMenuItems(mnuEdit, QStringLiteral("mnuEditItem"),
                                                MessageBodyPane::EditMenuCaptions(), this,
                                                on(&frmTemplate::mnuEditItem_Click));
    // Edit item 2 stays off until the pane's UndoStateChanged first enables it.
    mnuEditItem[1]->setEnabled(false);
    mnuInsert = menuBar()->addMenu(QStringLiteral("&Insert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuInsertItem = MessageBodyPane::AddMenuItems(
        mnuInsert, QStringLiteral("mnuInsertItem"),
        {QStringLiteral("&Text form File..."), QStringLiteral("&Picture"),
         QStringLiteral("&Hyperlink"), QStringLiteral("Horizontal &Line"), QStringLiteral("-"),
         QStringLiteral("HTML &Code")},
        this, on(&frmTemplate::mnuInsertItem_Click));
    mnuFormat = menuBar()->addMenu(QStringLiteral("F&ormat"));
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormatItem = MessageBodyPane::AddMenuItems(
        mnuFormat, QStringLiteral("mnuFormatItem"),
        {QStringLiteral("&Rich Text(HTML)"), QStringLiteral("Plain Te&xt")}, this,
        on(&frmTemplate::mnuFormatItem_Click));
    // Checkable so the ModeChanged handler and mnuFormatItem_Click can mark the mode shown.
    for (QAction *item : mnuFormatItem)
        item->setCheckable(true);
    // Reached through the "Spelling" tool button only.
    mnuTool = new QMenu(QStringLiteral("&Tool"), this);
    mnuTool->setObjectName(QStringLiteral("mnuTool"));
    mnuToolItem = MessageBodyPane::AddMenuItems(mnuTool, QStringLiteral("mnuToolItem"),
                                                {QStringLiteral("&Spelling...")}, this,
                                                on(&frmTemplate::mnuToolItem_Click));
    // Edit and Insert items are enabled or disabled from the pane's state each time the menu
    // opens, not kept current between openings.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { m_body->UpdateEditMenuUI(mnuEditItem); });
    connect(mnuInsert, &QMenu::aboutToShow, this,
            [this] { m_body->UpdateInsertMenuUI(mnuInsertItem); });
}

void frmTemplate::makeToolBar()
{
    tlbTemplate = addToolBar(QStringLiteral("Tool Bar"));
    tlbTemplate->setObjectName(QStringLiteral("tlbTemplate"));
    tlbTemplate->setMovable(false);
    tlbTemplate->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // toolButton and UpdateEditToolBarUI find these actions by objectName equal to the key, so
    // keys here and there must match; the last callback sends format choices to
    // mnuFormatItem_Click.
    MessageBodyPane::AddToolButtons(
        tlbTemplate,
        {QStringLiteral("New"), QStringLiteral("Save"), QStringLiteral("Open"),
         QStringLiteral("Cut"), QStringLiteral("-"), QStringLiteral("Copy"),
         QStringLiteral("Paste"), QStringLiteral("Undo"), QStringLiteral("Spelling"),
         QStringLiteral("-"), QStringLiteral("Format")},
        this, [this](const QString &key) { tlbTemplate_ButtonClick(key); },
        [this](int item) { mnuFormatItem_Click(item); });
}

QWidget *frmTemplate::makeHeader()
{
    // Created without a parent; adding it to the central layout in the constructor gives it one.
    fraTemplate = new QFrame;
    fraTemplate->setObjectName(QStringLiteral("fraTemplate"));
    fraTemplate->setFrameShape(QFrame::NoFrame);
    txtName = new QLineEdit(fraTemplate);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtSubject = new QLineEdit(fraTemplate);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtFileLocation = new QLineEdit(fraTemplate);
    txtFileLocation->setObjectName(QStringLiteral("txtFileLocation"));
    // Per-box typing limits: 100 characters for the name, 255 for subject and location.
    TypingLimit::apply(txtName, 100);
    TypingLimit::apply(txtSubject, 255);
    TypingLimit::apply(txtFileLocation, 255);
    for (QLineEdit *box : {txtName, txtSubject, txtFileLocation})
        ControlType::set(box, QStringLiteral("TextBox"));
    lblName = new QLabel(QStringLiteral("Name:"), fraTemplate);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setBuddy(txtName);
    lblSubject = new QLabel(QStringLiteral("Subject:"), fraTemplate);
    lblSubject->setObjectName(QStringLiteral("lblSubject"));
    lblSubject->setBuddy(txtSubject);
    lblFileLocation = new QLabel(QStringLiteral("File Location:"), fraTemplate);
    lblFileLocation->setObjectName(QStringLiteral("lblFileLocation"));
    lblFileLocation->setBuddy(txtFileLocation);
    cmdOpen = new QToolButton(fraTemplate);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    cmdOpen->setToolTip(QStringLiteral("Specify a new file location to be saved"));
    cmdOpen->setAccessibleName(cmdOpen->toolTip());
    connect(cmdOpen, &QToolButton::clicked, this, &frmTemplate::cmdOpen_Click);

    auto *grid = new QGridLayout(fraTemplate);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblName, 0, 0);
    // Name and Subject span columns 1 and 2, while the location row shares column 2 with cmdOpen;
    // column 1 takes the spare width.
    grid->addWidget(txtName, 0, 1, 1, 2);
    grid->addWidget(lblSubject, 1, 0);
    grid->addWidget(txtSubject, 1, 1, 1, 2);
    grid->addWidget(lblFileLocation, 2, 0);
    grid->addWidget(txtFileLocation, 2, 1);
    grid->addWidget(cmdOpen, 2, 2);
    grid->setColumnStretch(1, 1);
    return fraTemplate;
}

// Linear search over the tool bar's actions; returns nullptr when no action has that object name.
QAction *frmTemplate::toolButton(const QString &key) const
{
    for (QAction *action : tlbTemplate->actions())
        if (action->objectName() == key)
            return action;
    return nullptr;
}

// Only stores the values; Form_Load reads them once, on the first show, so later calls change
// nothing shown.
void frmTemplate::Prepare(bool bWizard, const QString &sDefaultTemplate)
{
    m_bWizard = bWizard;
    m_sDefaultTemplate = sDefaultTemplate;
}

void frmTemplate::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Later shows after a hide do not reload, so edits survive hiding the window.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmTemplate::Form_Load()
{
    Hourglass hourglass;
    m_body->sstHTML->setCurrentIndex(0);
    m_sCurrentDir = QDir::currentPath();
    // An opener that set no template gets a blank one, so every later m_template dereference has
    // an object.
    if (!m_template)
        m_template = clsTemplatePtr::create();
    // Id 0 marks a draft not yet stored; it starts in HTML mode.
    if (m_template->id == 0)
        m_body->SetMode(DraftFile::HtmlMode);
    if (m_bWizard)
        ResetFormWithDefaultTemp();
    else
        ResetForm();
}

void frmTemplate::newMessageEdit()
{
    // The pane is pointed at the new edit before the move destroys the old one, so the pane never
    // holds the freed object.
    auto edit = std::make_unique<clsMessageEdit>();
    m_body->setMessageEdit(edit.get());
    m_oMessageEdit = std::move(edit);
}

void frmTemplate::fillHeader()
{
    // setText fires the textChanged handlers and sets the change marks, which is why both reset
    // paths set the marks only after filling.
    txtName->setText(m_template->Name);
    txtSubject->setText(m_template->Subject);
    txtFileLocation->setText(m_template->FileLocation);
}

void frmTemplate::setCaption()
{
    setWindowTitle(
        DraftCaptionStart
        + (m_template->Name.isEmpty() ? QStringLiteral("New Message") : m_template->Name));
}

void frmTemplate::ResetForm()
{
    newMessageEdit();
    fillHeader();
    const bool isNew = m_template->id == 0;
    // The record is built as new when the draft has no id, which decides how Store writes it
    // later.
    m_record = DraftRecord(m_catalog, m_template, isNew);
    if (!isNew) {
        // A copy, so a path LoadDocument might change does not alter the draft itself; a non-empty
        // path means no file dialog opens.
        QString location = m_template->FileLocation;
        if (!location.isEmpty())
            LoadDocument(location);
        else
            m_body->SetMode(DraftFile::HtmlMode);
    } else if (m_body->Mode() == DraftFile::PlainTextMode) {
        m_body->rtfMsg->clear();
    } else {
        m_body->DHTMLMsg->NewDocument();
    }
    setCaption();
    // Cleared last, after fillHeader and loading have fired their change signals, so a freshly
    // loaded draft counts as unchanged.
    m_bHeaderChanged = false;
    m_bBodyChanged = false;
}

void frmTemplate::ResetFormWithDefaultTemp()
{
    newMessageEdit();
    fillHeader();
    // The record is always built as new here, whatever id the draft has.
    m_record = DraftRecord(m_catalog, m_template, true);
    // The mode comes from the extension of the draft's file location, not from the default
    // template's own path.
    m_body->SetMode(DraftFile::ModeOfPath(m_template->FileLocation));
    if (m_body->Mode() == DraftFile::PlainTextMode) {
        m_body->rtfMsg->setPlainText(m_sDefaultTemplate.isEmpty()
                                         ? QString()
                                         : clsFileController().OpenTextFile(m_sDefaultTemplate));
    } else if (m_sDefaultTemplate.isEmpty()) {
        m_body->DHTMLMsg->NewDocument();
    } else {
        DisableHTMLToolBar();
        m_oMessageEdit->OpenFile(m_body->DHTMLMsg, m_sDefaultTemplate, false);
    }
    setCaption();
    // The new draft counts as changed until it is saved.
    m_bHeaderChanged = true;
    m_bBodyChanged = true;
}

// path is in and out: empty opens a file dialog and the chosen path is written back; still empty
// after it, such as on cancel, returns false with the body untouched.
bool frmTemplate::LoadDocument(QString &path)
{
    clsFileController files;
    if (path.isEmpty()) {
        QDir::setCurrent(m_sCurrentDir);
        qint16 filterIndex = 1;
        path = files.GetFileName(0, HtmlFilter, QString(), &filterIndex);
    }
    if (path.isEmpty())
        return false;
    // The mode follows the file's extension before the body is filled, so the right widget
    // receives the text.
    m_body->SetMode(DraftFile::ModeOfPath(path));
    if (m_body->Mode() == DraftFile::PlainTextMode) {
        m_body->rtfMsg->setPlainText(files.OpenTextFile(path));
    } else {
        DisableHTMLToolBar();
        m_oMessageEdit->OpenFile(m_body->DHTMLMsg, path, false);
    }
    // Records the folder the dialog may have moved to, for the next dialog.
    m_sCurrentDir = QDir::currentPath();
    return true;
}

void frmTemplate::cmdOpen_Click()
{
    QDir::setCurrent(m_sCurrentDir);
    qint16 filterIndex = 1;
    // Starts the dialog at the current location; nothing is written here, the path only takes
    // effect at the next save.
    const QString path =
        clsFileController().GetFileName(1, HtmlFilter, txtFileLocation->text(), &filterIndex);
    if (!path.isEmpty()) {
        // A new file is taken at once; an existing one only after Yes, with No as the default
        // button, and declining keeps the old location.
        const bool take =
            !QFileInfo::exists(path)
            || UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                                    QStringLiteral("The file '") + path
                                        + QStringLiteral("' already exist. Do you want to "
                                                         "overwrite it when saved?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::Yes;
        if (take)
            txtFileLocation->setText(path);
    }
    m_sCurrentDir = QDir::currentPath();
}

void frmTemplate::message(const QString &text)
{
    UserDialogs::message(this, QMessageBox::Warning, windowTitle(), text);
}

bool frmTemplate::SaveChanges(bool saveAs)
{
    // Checks run name, subject, then blank body, each returning false with focus on the box at
    // fault before any file or record is touched.
    if (txtName->text().isEmpty()) {
        message(QStringLiteral("Please specify a name for your message."));
        txtName->setFocus();
        return false;
    }
    if (txtSubject->text().isEmpty()) {
        message(QStringLiteral("Please enter subject for your message."));
        txtSubject->setFocus();
        return false;
    }
    // Judged on the location as typed when the save starts, before any dialog can change it.
    const bool usable = DraftFile::IsUsableLocation(txtFileLocation->text());
    const auto askInvalidLocation = [this] {
        return UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                    QStringLiteral("The file location you specified is invalid, "
                                                   "please specify a valid filename and path."),
                                    QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    MessageBodyPane &body = *m_body;
    // Whether the body is now in its file; a failed write, or a cancelled
    // save dialog, leaves the draft changed.
    bool bodyWritten = true;

    if (body.Mode() == DraftFile::PlainTextMode) {
        const QString text = body.rtfMsg->toPlainText();
        if (text.isEmpty()) {
            message(QStringLiteral("Message body is blank. Please enter a message before save."));
            body.rtfMsg->setFocus();
            return false;
        }
        Hourglass hourglass;
        if (saveAs)
            bodyWritten = SaveTextFile(true, text, DraftFile::PlainTextMode);
        else if (usable)
            bodyWritten = SaveTextFile(false, text, DraftFile::PlainTextMode);
        else if (askInvalidLocation())
            bodyWritten = SaveTextFile(true, text, DraftFile::PlainTextMode);
    } else {
        const std::optional<QString> text = body.ReadBodyText();
        // An unreadable HTML body is logged and the save stops without a message to the user.
        if (!text) {
            modUtility::WriteErrorLog(QStringLiteral("frmTemplate_SaveChanges Error: ")
                                      + DhtmlError::description(DhtmlError::NotReady));
            return false;
        }
        if (text->isEmpty()) {
            message(QStringLiteral("The message body is blank. Please enter a message before "
                                   "saving."));
            body.DHTMLMsg->setFocus();
            return false;
        }
        Hourglass hourglass;
        DisableHTMLToolBar();
        // Success needs both a save and no cancel; only then do the location box and body mark
        // follow the document's new path.
        const auto saveWithDialog = [&] {
            bool cancelled = false;
            const bool saved =
                m_oMessageEdit->SaveDocument(body.DHTMLMsg, true, QString(), &cancelled);
            if (saved && !cancelled) {
                txtFileLocation->setText(body.DHTMLMsg->CurrentDocumentPath());
                m_bBodyChanged = false;
            }
            return saved && !cancelled;
        };
        const QString location = txtFileLocation->text();
        if (saveAs) {
            bodyWritten = saveWithDialog();
        } else if (location.isEmpty()) {
            // Nothing would be written, and the body would be lost without a
            // word: ask for a place, as a plain-text draft does.
            if (askInvalidLocation())
                bodyWritten = saveWithDialog();
        } else if (usable
                   && location.compare(body.DHTMLMsg->CurrentDocumentPath(), Qt::CaseInsensitive)
                          == 0) {
            bodyWritten = m_oMessageEdit->SaveDocument(body.DHTMLMsg, false, QString());
            if (bodyWritten)
                m_bBodyChanged = false;
        } else {
            // A folder that does not exist: the write tells the user itself.
            const std::optional<QString> html = body.ReadDocumentHTML();
            // Otherwise the HTML text goes through SaveTextFile to the typed location with the
            // mode's extension; an unreadable document counts as not written.
            bodyWritten = html && SaveTextFile(false, *html, DraftFile::HtmlMode);
        }
        body.RefreshFormatBar();
    }

    // The record is stored whatever became of the body, with the location box as it stands after
    // any dialog changed it.
    const bool stored = SaveDataBase();
    if (!stored)
        UserDialogs::message(this, QMessageBox::NoIcon, windowTitle(),
                             QStringLiteral("An error occurred when saving your Message Draft, if "
                                            "this problem happen again, please contact '")
                                 + MakerValues::SupportEmail + QStringLiteral("' for assistant."));
    return stored && bodyWritten;
}

bool frmTemplate::SaveTextFile(bool saveAs, const QString &text, DraftFile::Mode mode)
{
    QDir::setCurrent(m_sCurrentDir);
    clsFileController files;
    bool written = false;
    if (saveAs) {
        // A cancelled dialog writes nothing, returns false and leaves the location box unchanged.
        const QString path =
            files.GetFileName(1, mode == DraftFile::PlainTextMode ? TextFilter : HtmlFilter);
        if (!path.isEmpty()) {
            written = files.WriteTextFile(path, text);
            // The box takes the chosen path even when the write fails.
            txtFileLocation->setText(path);
        }
    } else {
        // Fixes the extension for the mode and shows it in the box, which through textChanged sets
        // both marks; the header mark then stays until SaveDataBase clears it.
        const QString location = DraftFile::WithExtensionForMode(txtFileLocation->text(), mode);
        txtFileLocation->setText(location);
        written = files.WriteTextFile(location, text);
    }
    if (written)
        m_bBodyChanged = false;
    m_sCurrentDir = QDir::currentPath();
    return written;
}

bool frmTemplate::SaveDataBase()
{
    // On a failed store the header mark stays set and the list is not refreshed.
    if (!m_record.Store(txtName->text(), txtSubject->text(), txtFileLocation->text()))
        return false;
    RefreshTemplateList();
    m_bHeaderChanged = false;
    return true;
}

void frmTemplate::RefreshTemplateList()
{
    // Without a callback set, saving simply refreshes nothing.
    if (m_refreshListView)
        m_refreshListView(TemplateFolderKey, TemplateRowKey + QString::number(m_template->id));
}

void frmTemplate::DisableHTMLToolBar()
{
    m_body->DisableHTMLToolBar();
}

bool frmTemplate::IsChanged()
{
    // The HTML document's dirty mark is read in plain-text mode as well.
    return m_body->DHTMLMsg->IsDirty() || m_bBodyChanged || m_bHeaderChanged;
}

bool frmTemplate::askToSave(const QString &question, bool noByDefault)
{
    // Returns true only for Yes; noByDefault makes No the default button, otherwise none is set.
    return UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                question + QStringLiteral("\r\n\r\nDo you want to save changes?"),
                                QMessageBox::Yes | QMessageBox::No,
                                noByDefault ? QMessageBox::No : QMessageBox::NoButton)
           == QMessageBox::Yes;
}

void frmTemplate::NewMessageTemplate()
{
    // Declining the save discards the edits and starts a new draft; accepting and failing the save
    // keeps the current draft.
    if (IsChanged()
        && askToSave(QStringLiteral("The current Message Draft has been changed."), false)
        && !SaveChanges(false))
        return;
    // A new blank template with id 0, so ResetForm builds a new record and keeps the current mode.
    m_template = clsTemplatePtr::create();
    ResetForm();
}

void frmTemplate::OpenMessageTemplate()
{
    MessageBodyPane &body = *m_body;
    const bool plainText = body.Mode() == DraftFile::PlainTextMode;
    // Only the body counts here: header edits neither prompt nor block opening another file.
    const bool changed = plainText ? m_bBodyChanged : body.DHTMLMsg->IsDirty();
    if (changed
        && askToSave(QStringLiteral("The current Message Draft has been changed."), false)) {
        // Only the body file is written to its present location; the record is not stored.
        const bool written =
            plainText ? SaveTextFile(false, body.rtfMsg->toPlainText(), DraftFile::PlainTextMode)
                      : m_oMessageEdit->SaveDocument(body.DHTMLMsg, false, QString());
        if (!written)
            return;
    }
    QString path;
    // The location box follows the opened file; a cancelled dialog leaves everything as it was.
    if (LoadDocument(path))
        txtFileLocation->setText(path);
}

void frmTemplate::CloseForm()
{
    if (mayUnload()) {
        // Set before close so closeEvent does not ask a second time.
        m_unloading = true;
        close();
    }
}

bool frmTemplate::mayUnload()
{
    // Answering No lets the window go and drops the edits; Yes lets it go only when the save
    // succeeds.
    if (!IsChanged())
        return true;
    if (!askToSave(QStringLiteral("The contents of current Message Draft have been changed."),
                   true))
        return true;
    return SaveChanges(false);
}

void frmTemplate::closeEvent(QCloseEvent *event)
{
    // The close box takes the File > Close path, so no edit is lost unasked.
    if (m_unloading || mayUnload())
        event->accept();
    else
        event->ignore();
}

void frmTemplate::mnuFileItem_Click(int item)
{
    // Numbers 3 and 6 are the File menu's separators and do nothing.
    switch (item) {
    case 1:
        NewMessageTemplate();
        break;
    case 2:
        OpenMessageTemplate();
        break;
    case 4:
        SaveChanges(false);
        break;
    case 5:
        SaveChanges(true);
        break;
    case 7:
        CloseForm();
        break;
    default:
        break;
    }
}

void frmTemplate::mnuEditItem_Click(int item)
{
    m_body->EditItemClick(item);
}

void frmTemplate::mnuInsertItem_Click(int item)
{
    m_body->Insert(item);
}

void frmTemplate::mnuFormatItem_Click(int item)
{
    // The pane may refuse or confirm a mode change with the given prompt.
    m_body->FormatItemClick(this, item, QStringLiteral("Select OK to continue."));
    // Keep the check mark on the mode shown, whatever the click did to it.
    mnuFormatItem[0]->setChecked(m_body->Mode() == DraftFile::HtmlMode);
    mnuFormatItem[1]->setChecked(m_body->Mode() == DraftFile::PlainTextMode);
}

void frmTemplate::mnuToolItem_Click(int item)
{
    if (item == 1)
        m_body->CheckSpelling();
}

void frmTemplate::tlbTemplate_ButtonClick(const QString &key)
{
    // Each key is mapped to an item number of its menu, counted from 1 in menu order.
    if (key == QLatin1String("New"))
        mnuFileItem_Click(1);
    else if (key == QLatin1String("Open"))
        mnuFileItem_Click(2);
    else if (key == QLatin1String("Save"))
        mnuFileItem_Click(4);
    else if (key == QLatin1String("Spelling"))
        mnuToolItem_Click(1);
    else if (key == QLatin1String("Format"))
        mnuFormatItem_Click(1);
    else if (key == QLatin1String("Cut"))
        mnuEditItem_Click(4);
    else if (key == QLatin1String("Copy"))
        mnuEditItem_Click(5);
    else if (key == QLatin1String("Paste"))
        mnuEditItem_Click(6);
    else if (key == QLatin1String("Undo")) {
        // Toggles on its own caption: the first press undoes and relabels "Redo", the next redoes
        // and relabels "Undo".
        QAction *undo = toolButton(key);
        if (undo->text() == QLatin1String("Undo")) {
            mnuEditItem_Click(1);
            undo->setText(QStringLiteral("Redo"));
        } else {
            mnuEditItem_Click(2);
            undo->setText(QStringLiteral("Undo"));
        }
    }
}

void frmTemplate::UpdateEditToolBarUI()
{
    // Looks the four actions up by key on each update rather than keeping pointers.
    m_body->UpdateEditToolBarUI(
        toolButton(QStringLiteral("Cut")), toolButton(QStringLiteral("Copy")),
        toolButton(QStringLiteral("Paste")), toolButton(QStringLiteral("Undo")));
}
