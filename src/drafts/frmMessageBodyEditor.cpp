/*
 * A dialog for editing one mail's message body, in HTML or plain-text mode. Run builds it, loads
 * the mail through setObject, which runs Form_Load, fills the personalized-field list and shows it
 * modally. The menus and tool bar pass their commands to MessageBodyPane, which holds the editing
 * controls. SetMode points the clsMessageEdit controller at the control of the current mode.
 * Saving writes the body back into the shared mail object. m_bBodyChanged and the HTML control's
 * dirty flag decide whether closing asks to save, and m_unloading keeps closeEvent from asking
 * twice.
 */
#include "frmMessageBodyEditor.h"

#include "DHTMLEdit.h"
#include "ImageBaseAddress.h"
#include "LogFiles.h"
#include "MessageBodyFile.h"
#include "MessageBodyPane.h"
#include "PersonalizedField.h"
#include "ProgramInfo.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsMessageEdit.h"
#include "clsPreference.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Message Content Editor");
// The design size: 8,880 by 6,405 twips at 15 twips a pixel.
constexpr QSize DesignSize(592, 427);

} // namespace

frmMessageBodyEditor::frmMessageBodyEditor(QWidget *parent)
    : QDialog(parent)
    , m_oMessageEdit(std::make_unique<clsMessageEdit>())
{
    setObjectName(QStringLiteral("frmMessageBodyEditor"));
    setWindowTitle(Caption);
    setSizeGripEnabled(true);
    m_body = new MessageBodyPane(this);
    m_body->setObjectName(QStringLiteral("MessageBody"));
    m_body->setMessageEdit(m_oMessageEdit.get());
    // The menu bar, tool bar and Picture1 must exist before the layout below places them.
    makeMenus();
    makeToolBar();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->setContentsMargins(8, 0, 8, 12);
    layout->setSpacing(6);
    // The field list and the wizard button sit beside the tool bar and keep
    // their room; a narrow window folds tool buttons into the bar's menu.
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(tlbEdit);
    top->addWidget(Picture1);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(m_body, 1);
    // Wide enough for the whole tool bar where its pictures need more room.
    resize(DesignSize.expandedTo(QSize(sizeHint().width(), 0)));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_body, &MessageBodyPane::EditButtonsChanged, this,
            &frmMessageBodyEditor::UpdateEditToolBarUI);
    // Typing in the plain-text body or the HTML source tab marks the body changed; edits in the
    // HTML view count through the control's IsDirty instead.
    connect(m_body, &MessageBodyPane::PlainTextChanged, this, [this] { m_bBodyChanged = true; });
    connect(m_body->rtfHTMLSource, &QPlainTextEdit::textChanged, this,
            [this] { m_bBodyChanged = true; });
    connect(m_body, &MessageBodyPane::UndoStateChanged, this, [this](bool undo, bool redo) {
        // Edit items 0 and 1 follow the pane's undo and redo state; until the pane first reports,
        // redo stays disabled.
        mnuEditItem[0]->setEnabled(undo);
        mnuEditItem[1]->setEnabled(redo);
    });
    connect(m_body, &MessageBodyPane::ModeChanged, this, &frmMessageBodyEditor::showMode);
    MessageBodyPane::LogHeadings headings;
    headings.editItem = QStringLiteral("frmMessageBodyEditor_mnuEditItem_Click error: ");
    m_body->setLogHeadings(headings);
}

frmMessageBodyEditor::~frmMessageBodyEditor() = default;

void frmMessageBodyEditor::Run(QWidget *owner, const clsMailPtr &mail, const QStringList &fields)
{
    frmMessageBodyEditor editor(owner);
    editor.setObject(mail);
    editor.PopulateCustomField(fields);
    editor.exec();
}

void frmMessageBodyEditor::makeMenus()
{
    // Wraps a member handler taking an item number into a callable that AddMenuItems can call with
    // the chosen item.
    const auto on = [this](void (frmMessageBodyEditor::*handler)(int)) {
        return [this, handler](int item) {
            (this->*handler)(item);
        };
    };
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileItem =
        MessageBodyPane::AddMenuItems(mnuFile, QStringLiteral("mnuFileItem"),
                                      {QStringLiteral("&Save"), QStringLiteral("&Save as"),
                                       QStringLiteral("-"), QStringLiteral("&Close")},
                                      this, on(&frmMessageBodyEditor::mnuFileItem_Click));
    mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditItem = MessageBodyPane::AddMenuItems(mnuEdit, QStringLiteral("mnuEditItem"),
                                                MessageBodyPane::EditMenuCaptions(), this,
                                                on(&frmMessageBodyEditor::mnuEditItem_Click));
    mnuEditItem[1]->setEnabled(false);
    mnuInsert = menuBar->addMenu(QStringLiteral("&Insert"));
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    mnuInsertItem = MessageBodyPane::AddMenuItems(
        mnuInsert, QStringLiteral("mnuInsertItem"),
        {QStringLiteral("&Text from file"), QStringLiteral("&Picture"),
         QStringLiteral("&Hyperlink"), QStringLiteral("Horizontal &Line"), QStringLiteral("-"),
         QStringLiteral("HTML &Code")},
        this, on(&frmMessageBodyEditor::mnuInsertItem_Click));
    mnuInsertPersonalizedField = mnuInsert->addMenu(QStringLiteral("Personalized field"));
    mnuInsertPersonalizedField->setObjectName(QStringLiteral("mnuInsertPersonalizedField"));
    // Hidden until PopulateCustomField adds at least one field.
    mnuInsertPersonalizedField->menuAction()->setVisible(false);
    mnuFormat = menuBar->addMenu(QStringLiteral("F&ormat"));
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormatItem = MessageBodyPane::AddMenuItems(
        mnuFormat, QStringLiteral("mnuFormatItem"),
        {QStringLiteral("&Rich Text(HTML)"), QStringLiteral("Plain Te&xt")}, this,
        on(&frmMessageBodyEditor::mnuFormatItem_Click));
    // Item states are worked out each time a menu opens, so nothing has to keep them current in
    // between.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { m_body->UpdateEditMenuUI(mnuEditItem); });
    connect(mnuInsert, &QMenu::aboutToShow, this,
            [this] { m_body->UpdateInsertMenuUI(mnuInsertItem); });
}

void frmMessageBodyEditor::makeToolBar()
{
    tlbEdit = new QToolBar(this);
    tlbEdit->setObjectName(QStringLiteral("tlbEdit"));
    tlbEdit->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // AddToolButtons returns the Format button's drop-down; showMode later enables its first two
    // entries.
    mnuFormatDropDown = MessageBodyPane::AddToolButtons(
        tlbEdit,
        {QStringLiteral("Save"), QStringLiteral("Cut"), QStringLiteral("Copy"),
         QStringLiteral("Paste"), QStringLiteral("Undo"), QStringLiteral("Spelling"),
         QStringLiteral("Format")},
        this, [this](const QString &key) { tlbEdit_ButtonClick(key); },
        [this](int item) { mnuFormatItem_Click(item); });

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    cboCustomField = new QComboBox(Picture1);
    cboCustomField->setObjectName(QStringLiteral("cboCustomField"));
    cboCustomField->setToolTip(QStringLiteral("Insert Custom Field"));
    cboCustomField->setMinimumContentsLength(16);
    // The field goes where the user last worked, so the list never takes
    // the focus from there.
    cboCustomField->setFocusPolicy(Qt::NoFocus);
    lblCustomfileld = new QLabel(QStringLiteral("Personalized field:"), Picture1);
    lblCustomfileld->setObjectName(QStringLiteral("lblCustomfileld"));
    lblCustomfileld->setBuddy(cboCustomField);
    cmdContinue = new QPushButton(QStringLiteral("&Go to Wizard"), Picture1);
    cmdContinue->setObjectName(QStringLiteral("cmdContinue"));
    // Keeps this button from becoming the dialog's default, so Enter does not send the user to the
    // wizard.
    cmdContinue->setAutoDefault(false);
    auto *row = new QHBoxLayout(Picture1);
    row->setContentsMargins(12, 0, 0, 0);
    row->addWidget(lblCustomfileld);
    row->addWidget(cboCustomField);
    row->addSpacing(12);
    row->addWidget(cmdContinue);
    // activated comes only from the user's choice, including choosing the same field again; the
    // setCurrentIndex during a refill does not raise it.
    connect(cboCustomField, &QComboBox::activated, this, [this] {
        InsertField(cboCustomField->currentText(),
                    QStringLiteral("frmMessageBodyEditor_cboCustomField_Click"));
    });
    // Going to the wizard takes the same save-and-close path as the Close command.
    connect(cmdContinue, &QPushButton::clicked, this, &frmMessageBodyEditor::CloseForm);
}

QAction *frmMessageBodyEditor::toolButton(const QString &key) const
{
    // Matches on object name, so a button is found only if its action is named after its key;
    // otherwise null is returned.
    for (QAction *action : tlbEdit->actions())
        if (action->objectName() == key)
            return action;
    return nullptr;
}

// ---- Loading ----------------------------------------------------------------

void frmMessageBodyEditor::setObject(const clsMailPtr &mail)
{
    m_object = mail;
    // Loads at once; calling setObject again reloads the mail and drops any unsaved edits.
    Form_Load();
}

void frmMessageBodyEditor::Form_Load()
{
    ScreenPointer::setHourglass();
    m_body->sstHTML->setCurrentIndex(0);
    if (m_object) {
        // Type 0 means no format is set yet, so the user's preferred format is taken. If the
        // preference gives 3, the next check turns it into 1 and the body opens as HTML.
        if (m_object->MessageType == 0) {
            clsPreference preference;
            preference.GetSettings();
            m_object->MessageType = preference.MessageFormat();
        }
        // Any format but plain text opens as HTML, so a mode is always shown.
        if (m_object->MessageType != 2)
            m_object->MessageType = 1;
        // SetMode does nothing when the pane is already in that mode.
        SetMode(m_object->MessageType == 2 ? DraftFile::PlainTextMode : DraftFile::HtmlMode);
        if (m_object->MessageType == 1) {
            // A mail with no stored HTML opens as a new, blank document.
            if (m_object->MessageHTML123.isEmpty())
                m_body->DHTMLMsg->NewDocument();
            else
                m_body->DHTMLMsg->setDocumentHTML(m_object->MessageHTML123);
        } else {
            m_body->rtfMsg->setPlainText(m_object->MessageText123);
        }
    }
    // The loads above may raise the change signals; clearing the flag here makes a freshly loaded
    // body count as unchanged, and so does a call with no mail.
    m_bBodyChanged = false;
    ScreenPointer::setDefault();
}

void frmMessageBodyEditor::PopulateCustomField(const QStringList &fields)
{
    // While set, InsertField ignores any field chosen during the refill.
    m_bPopulating = true;
    cboCustomField->clear();
    // Deleting an action also takes it out of the menu, so the old fields are gone before the new
    // ones are added.
    for (QAction *item : std::as_const(mnuInsertPersonalizedFieldItem))
        delete item;
    mnuInsertPersonalizedFieldItem.clear();
    mnuInsertPersonalizedField->menuAction()->setVisible(false);
    for (int i = 0; i < fields.size(); ++i) {
        cboCustomField->addItem(fields[i]);
        QAction *item = mnuInsertPersonalizedField->addAction(fields[i]);
        // Items are named by position: fields "A" and "B" give ...Item0 and ...Item1.
        item->setObjectName(QStringLiteral("mnuInsertPersonalizedFieldItem") + QString::number(i));
        // Each handler inserts its own action's text, so it does not depend on the combo's current
        // choice.
        connect(item, &QAction::triggered, this, [this, item] {
            InsertField(
                item->text(),
                QStringLiteral("frmMessageBodyEditor_mnuInsertPersonalizedFieldItem_Click"));
        });
        mnuInsertPersonalizedFieldItem.append(item);
    }
    // An empty field list leaves the combo empty and the submenu hidden.
    if (cboCustomField->count() > 0) {
        cboCustomField->setCurrentIndex(0);
        mnuInsertPersonalizedField->menuAction()->setVisible(true);
    }
    m_bPopulating = false;
}

void frmMessageBodyEditor::InsertField(const QString &item, const QString &handlerName)
{
    if (m_bPopulating)
        return;
    // The field goes into whatever control the controller has as its edit control, in either mode.
    PersonalizedField::insert(*m_oMessageEdit, item, handlerName);
}

// ---- Modes --------------------------------------------------------------------

DraftFile::Mode frmMessageBodyEditor::Mode() const
{
    return m_body->Mode();
}

void frmMessageBodyEditor::SetMode(DraftFile::Mode mode)
{
    // The early return also avoids setEditControl, which would otherwise raise FocusIn again.
    if (mode == m_body->Mode())
        return;
    m_body->SetMode(mode);
    if (mode == DraftFile::HtmlMode) {
        // Entering HTML mode always goes back to the first tab of sstHTML.
        m_body->sstHTML->setCurrentIndex(0);
        m_oMessageEdit->setEditControl(m_body->DHTMLMsg);
    } else {
        m_oMessageEdit->setEditControl(m_body->rtfMsg);
    }
}

void frmMessageBodyEditor::showMode(DraftFile::Mode mode)
{
    // The command of the mode shown is not offered.
    const bool html = mode == DraftFile::HtmlMode;
    mnuFormatItem[0]->setEnabled(!html);
    mnuFormatItem[1]->setEnabled(html);
    const QList<QAction *> entries = mnuFormatDropDown->actions();
    // The drop-down must hold at least two entries; its first two follow the same rule as the
    // Format menu items.
    entries[0]->setEnabled(!html);
    entries[1]->setEnabled(html);
}

void frmMessageBodyEditor::mnuFormatItem_Click(int item)
{
    m_body->FormatItemClick(this, item, QStringLiteral("Select OK to continue."));
}

// ---- Commands -------------------------------------------------------------------

void frmMessageBodyEditor::mnuFileItem_Click(int item)
{
    // Item numbers as this switch reads them: 1 is Save, 2 is Save as, 3 is the separator's slot
    // and 4 is Close.
    switch (item) {
    case 1:
        Save();
        break;
    case 2:
        SaveToFile();
        break;
    case 4:
        CloseForm();
        break;
    default:
        break;
    }
}

void frmMessageBodyEditor::mnuEditItem_Click(int item)
{
    m_body->EditItemClick(item);
}

void frmMessageBodyEditor::mnuInsertItem_Click(int item)
{
    m_body->Insert(item);
}

void frmMessageBodyEditor::tlbEdit_ButtonClick(const QString &key)
{
    // "Undo" is always item 1: a second click undoes the step before.
    if (const int item = MessageBodyPane::EditItemOfKey(key); item != 0 && item != 2)
        mnuEditItem_Click(item);
    else if (key.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0)
        mnuFileItem_Click(1);
    else if (key.compare(QLatin1String("Format"), Qt::CaseInsensitive) == 0)
        mnuFormatItem_Click(1);
    else if (key.compare(QLatin1String("Spelling"), Qt::CaseInsensitive) == 0)
        m_body->CheckSpelling();
}

void frmMessageBodyEditor::UpdateEditToolBarUI()
{
    // Any key without an action is passed as null.
    m_body->UpdateEditToolBarUI(
        toolButton(QStringLiteral("Cut")), toolButton(QStringLiteral("Copy")),
        toolButton(QStringLiteral("Paste")), toolButton(QStringLiteral("Undo")));
}

// ---- Saving and closing -----------------------------------------------------

void frmMessageBodyEditor::Save()
{
    // Nothing is stored unless the pane's ApplySource succeeds first.
    if (m_body->ApplySource(this))
        SaveObject();
}

bool frmMessageBodyEditor::SaveObject()
{
    // With no mail loaded there is nothing to write to, and the save counts as failed.
    if (!m_object)
        return false;
    const DraftFile::Mode mode = m_body->Mode();
    if (mode != DraftFile::HtmlMode) {
        // In plain-text mode only the text is replaced; the stored HTML is left as it was.
        m_object->MessageType = 2;
        m_object->MessageText123 = m_body->rtfMsg->toPlainText();
        m_bBodyChanged = false;
        return true;
    }
    // Read everything first, so a failure writes nothing into the campaign.
    const std::optional<QString> html = m_body->ReadDocumentHTML();
    // The body text is read only once the HTML was read, so a failure at either step leaves text
    // empty and stops the save.
    const std::optional<QString> text = html ? m_body->ReadBodyText() : std::nullopt;
    if (!text) {
        modUtility::WriteErrorLog(QStringLiteral("frmMessageBodyEditor_SaveObject: ")
                                  + DhtmlError::description(DhtmlError::NotReady));
        UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                             QStringLiteral("The message content could not be read from the "
                                            "editor, so it was not saved. Please try again."));
        return false;
    }
    // The base address is worked out from the HTML, kept in m_sBaseTag, and written into the
    // stored HTML.
    m_sBaseTag = ImageBaseAddress::BaseHrefFor(this, *html);
    m_object->MessageType = 1;
    m_object->MessageHTML123 = ImageBaseAddress::WithBaseHref(*html, m_sBaseTag);
    m_object->MessageText123 = *text;
    // The editor then holds what was saved, and counts as unchanged.
    m_body->DHTMLMsg->setDocumentHTML(m_object->MessageHTML123);
    m_bBodyChanged = false;
    return true;
}

void frmMessageBodyEditor::SaveToFile()
{
    // Writing to a file changes neither the mail nor the change flags.
    const DraftFile::Mode mode = m_body->Mode();
    QString text;
    if (mode == DraftFile::HtmlMode) {
        const std::optional<QString> html = m_body->ReadDocumentHTML();
        if (!html) {
            modUtility::WriteErrorLog(QStringLiteral("frmMessageBodyEditor_mnuFileItem_Click "
                                                     "error: ")
                                      + DhtmlError::description(DhtmlError::NotReady));
            return;
        }
        text = *html;
    } else {
        text = m_body->rtfMsg->toPlainText();
    }
    MessageBodyFile::SaveAs(this, windowTitle(), text, mode);
}

bool frmMessageBodyEditor::IsChanged()
{
    // The HTML control's dirty flag counts even in plain-text mode; either source of change makes
    // the body changed.
    return m_body->DHTMLMsg->IsDirty() || m_bBodyChanged;
}

bool frmMessageBodyEditor::ValidForm()
{
    const bool html = m_body->Mode() == DraftFile::HtmlMode;
    // An HTML body that cannot be read counts as empty, so the user gets the empty-content
    // question.
    const QString body =
        html ? m_body->ReadBodyText().value_or(QString()) : m_body->rtfMsg->toPlainText();
    if (!body.isEmpty())
        return true;
    // Yes accepts the empty body; otherwise the focus goes back to the editor of the current mode
    // and the check fails.
    if (UserDialogs::message(this, QMessageBox::Information, windowTitle(),
                             QStringLiteral("The message content is empty. Do you still exit ")
                                 + windowTitle() + QStringLiteral("?"),
                             QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        return true;
    if (html)
        m_body->DHTMLMsg->setFocus();
    else
        m_body->rtfMsg->setFocus();
    return false;
}

bool frmMessageBodyEditor::mayUnload()
{
    if (!IsChanged())
        return true;
    // The default is No, and any answer but Yes closes without saving. Yes runs ApplySource, then
    // ValidForm, then SaveObject, stopping at the first that fails and keeping the window open.
    if (UserDialogs::message(this, QMessageBox::Warning, ProgramInfo::Title,
                             QStringLiteral("Do you want to save changes?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return true;
    // Only a save that worked lets the window go.
    return m_body->ApplySource(this) && ValidForm() && SaveObject();
}

void frmMessageBodyEditor::CloseForm()
{
    if (mayUnload()) {
        // Set before close() so that closeEvent skips a second save question.
        m_unloading = true;
        close();
    }
}

void frmMessageBodyEditor::closeEvent(QCloseEvent *event)
{
    // The title bar's close button asks through mayUnload; either path ends exec in Run with the
    // Accepted result.
    if (m_unloading || mayUnload()) {
        m_unloading = true;
        event->accept();
        done(QDialog::Accepted);
    } else {
        // Ignoring the event keeps the dialog open with its edits.
        event->ignore();
    }
}
