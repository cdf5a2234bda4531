/*
 * Implements the campaign editor's body on top of a MessageBodyPane: it builds the Edit, Format,
 * Insert and Encoding menus, relays the pane's signals into the shared state and menu checks, and
 * forwards loads, reads and commands to the pane's HTML and plain-text editors. Mode changes go
 * through SetMode or mnuFormatItem_Click, both keeping m_state.m_iMessageMode (1 HTML, 2 plain
 * text) and the Format check marks in step with the pane. The header boxes are attached to the
 * pane on the first SetMode, since the window builds them after this part. Opening a message goes
 * through a replaceable chooser and checks the file exists before the body is touched.
 */
#include "CampaignBodyPart.h"

#include "CampaignEditorState.h"
#include "ControlType.h"
#include "DHTMLEdit.h"
#include "DraftFile.h"
#include "LogFiles.h"
#include "MessageBodyFile.h"
#include "MessageBodyPane.h"
#include "MessageEncodings.h"
#include "MessagePicker.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "clsMessageEdit.h"
#include "frmMail.h"
#include "globals.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>

namespace {

const QString RichTextBox = QStringLiteral("RichTextBox");
const QString HtmlControl = QStringLiteral("DHTMLEdit");

DraftFile::Mode paneMode(qint32 mode)
{
    // Any mode other than 1 means plain text, so 0 or 3 also switch the pane to plain text.
    return mode == 1 ? DraftFile::HtmlMode : DraftFile::PlainTextMode;
}

// The markup between the body tags (the whole text when it has none).
QString bodyMarkup(const QString &html)
{
    // The match is greedy and dots match line breaks, so the capture runs from the first body tag
    // to the last closing one.
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : html;
}

// Whether a body's markup shows nothing. What an emptied editor leaves
// behind, line breaks and text blocks or styles that hold nothing, shows
// nothing; a picture, a rule, a table or a frame does.
bool showsNothing(QString markup)
{
    // The \b ends the tag name, so <br>, <br/> and <br class=x> all match but a longer tag name
    // starting with br does not.
    static const QRegularExpression lineBreak(QStringLiteral("<br\\b[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression emptyElement(
        QStringLiteral("<(p|div|span|font|b|i|u|s|strong|em|strike|sub|sup|a|center|blockquote|"
                       "pre|h[1-6]|li|ul|ol)\\b[^>]*>\\s*</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    markup.remove(lineBreak);
    // Removing an empty element can leave its parent empty, so passes repeat until one changes
    // nothing. Example: "<p><b> </b></p>" loses the b in the first pass, the p in the second, and
    // the third pass leaves the size at 0 and stops.
    for (qsizetype before = -1; before != markup.size();) {
        before = markup.size();
        markup.remove(emptyElement);
    }
    return markup.trimmed().isEmpty();
}

} // namespace

CampaignBodyPart::MessageChooser &CampaignBodyPart::messageChooser()
{
    // The default shows frmSelectMessage; a caller can assign another through the returned
    // reference, and an empty function makes OpenMessage do nothing.
    static MessageChooser chooser = [](QWidget *owner, const clsCatalogPtr &catalog, qint32 mode) {
        return frmSelectMessage::Choose(owner, catalog, mode);
    };
    return chooser;
}

std::unique_ptr<CampaignBody> CampaignBodyPart::Make(frmMail &window, CampaignEditorState &state)
{
    return std::make_unique<CampaignBodyPart>(window, state);
}

CampaignBodyPart::CampaignBodyPart(frmMail &window, CampaignEditorState &state)
    : m_window(window)
    , m_state(state)
    , m_pane(new MessageBodyPane)
{
    // The pane filled its font lists as it was made: the window's load.
    modUtility::WriteErrorLog(QStringLiteral("frmMail_InitializeFont: "));
    m_pane->setObjectName(QStringLiteral("MessageBody"));
    m_pane->setTradeMarkAsEntity(true);
    m_pane->setLogHeadings({QStringLiteral("frmMail_mnuEditItem_Click Error: "),
                            QStringLiteral("frmMail_mnuFormatItemClick error: "), QString()});
    m_pane->setMessageEdit(window.MessageEdit());
    makeMenus();

    // Typing in either editor sets the shared state's change flag rather than anything kept in
    // this part.
    connect(m_pane, &MessageBodyPane::PlainTextChanged, this,
            [this] { m_state.m_bChanged = true; });
    connect(m_pane->rtfHTMLSource, &QPlainTextEdit::textChanged, this,
            [this] { m_state.m_bChanged = true; });
    connect(m_pane, &MessageBodyPane::EditButtonsChanged, this,
            &CampaignBodyPart::UpdateEditToolBarUI);
    connect(m_pane, &MessageBodyPane::UndoStateChanged, this, [this](bool undo, bool redo) {
        // Undo and Redo are Edit items 1 and 2, so list indexes 0 and 1.
        mnuEditItem[0]->setEnabled(undo);
        mnuEditItem[1]->setEnabled(redo);
    });
    connect(m_pane, &MessageBodyPane::ModeChanged, this, &CampaignBodyPart::UpdateFormatMenuUI);
    // Both Undo and Redo are enabled as the window opens.
    m_pane->setUndoState(true, true);
}

CampaignBodyPart::~CampaignBodyPart() = default;

void CampaignBodyPart::makeMenus()
{
    // Adapts a member handler taking an item number to the callback AddMenuItems expects.
    const auto on = [this](void (CampaignBodyPart::*handler)(int)) {
        return [this, handler](int item) {
            (this->*handler)(item);
        };
    };
    mnuEdit = new QMenu(QStringLiteral("&Edit"), &m_window);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // This window's own access keys: "C&ut" and "&Find".
    QStringList editCaptions = MessageBodyPane::EditMenuCaptions();
    // Indexes 3 and 10 are the fourth and eleventh shared captions, so the shared list must hold
    // at least eleven.
    editCaptions[3] = QStringLiteral("C&ut");
    editCaptions[10] = QStringLiteral("&Find");
    mnuEditItem =
        MessageBodyPane::AddMenuItems(mnuEdit, QStringLiteral("mnuEditItem"), editCaptions, this,
                                      on(&CampaignBodyPart::mnuEditItem_Click));
    mnuFormat = new QMenu(QStringLiteral("F&ormat"), &m_window);
    mnuFormat->setObjectName(QStringLiteral("mnuFormat"));
    mnuFormatItem = MessageBodyPane::AddMenuItems(
        mnuFormat, QStringLiteral("mnuFormatItem"),
        {QStringLiteral("&Rich Text(HTML)"), QStringLiteral("Plain Te&xt")}, this,
        on(&CampaignBodyPart::mnuFormatItem_Click));
    // Checkable so UpdateFormatMenuUI can mark the current mode.
    for (QAction *item : mnuFormatItem)
        item->setCheckable(true);
    mnuInsert = new QMenu(QStringLiteral("&Insert"), &m_window);
    mnuInsert->setObjectName(QStringLiteral("mnuInsert"));
    // The two "-" captions become items 2 and 7, the separators that mnuInsertItem_Click and
    // InsertMenuStates skip.
    mnuInsertItem = MessageBodyPane::AddMenuItems(
        mnuInsert, QStringLiteral("mnuInsertItem"),
        {QStringLiteral("File &Attachment"), QStringLiteral("-"),
         QStringLiteral("Text from File..."), QStringLiteral("&Picture"),
         QStringLiteral("&Hyperlink"), QStringLiteral("Horizontal &Line"), QStringLiteral("-"),
         QStringLiteral("HTML &Code")},
        this, on(&CampaignBodyPart::mnuInsertItem_Click));
    // The Edit and Insert menus refresh their enabled items each time they open, from the pane's
    // current state and target.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { m_pane->UpdateEditMenuUI(mnuEditItem); });
    connect(mnuInsert, &QMenu::aboutToShow, this, &CampaignBodyPart::UpdateInsertMenyUI);

    mnuEncodingMenu = new QMenu(QStringLiteral("Encoding"), &m_window);
    mnuEncodingMenu->setObjectName(QStringLiteral("mnuEncodingMenu"));
    const auto &encodings = MessageEncodings::Items();
    // Separators are kept in mnuEncoding too, so a list index equals the MessageEncodings index;
    // only real entries are checkable and connected.
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        const QString caption = QLatin1String(encodings[i].caption);
        QAction *item = caption == QLatin1String("-") ? mnuEncodingMenu->addSeparator()
                                                      : mnuEncodingMenu->addAction(caption);
        item->setObjectName(QStringLiteral("mnuEncoding") + QString::number(i));
        if (!item->isSeparator()) {
            item->setCheckable(true);
            const int index = int(i);
            connect(item, &QAction::triggered, this, [this, index] { mnuEncoding_Click(index); });
        }
        mnuEncoding.append(item);
    }
    // Checks the entry for the global charset once every entry exists.
    SetEncoding();
}

QWidget *CampaignBodyPart::widget()
{
    return m_pane;
}

void CampaignBodyPart::AddMenus(QMenuBar *menuBar)
{
    menuBar->addMenu(mnuEdit);
    menuBar->addMenu(mnuFormat);
    menuBar->addMenu(mnuInsert);
}

// The header's text boxes exist only once the window has built itself: they
// are followed from the window's first call on.
void CampaignBodyPart::attachHeader()
{
    // The flag makes this run once per part, even when a box was still null.
    if (m_headerAttached)
        return;
    m_headerAttached = true;
    for (QWidget *box : {m_window.txtTo, m_window.txtSubject, m_window.txtNumMessage})
        if (box)
            m_pane->TrackTarget(box);
}

QAction *CampaignBodyPart::mainToolButton(const QString &key) const
{
    // Matches the window's tool-bar actions by object name, ignoring case; null when the tool bar
    // or the action is absent.
    if (!m_window.tlbMail)
        return nullptr;
    for (QAction *action : m_window.tlbMail->actions())
        if (action->objectName().compare(key, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

// ---- Modes ----------------------------------------------------------------

void CampaignBodyPart::SetMode(qint32 mode)
{
    attachHeader();
    const DraftFile::Mode wanted = paneMode(mode);
    // When the pane already shows the mode, the state and Format marks are left as they are.
    if (wanted == m_pane->Mode())
        return;
    m_pane->SetMode(wanted);
    if (wanted == DraftFile::HtmlMode) {
        m_pane->sstHTML->setCurrentIndex(0);
    } else if (CampaignOptions *options = m_window.Options()) {
        // Tracking counts HTML opens only.
        options->CheckTracking(false);
    }
    // The state keeps 1 for HTML and 2 for plain text whatever value came in: SetMode(0) stores 2.
    m_state.m_iMessageMode = wanted == DraftFile::HtmlMode ? 1 : 2;
    UpdateFormatMenuUI();
}

void CampaignBodyPart::UpdateFormatMenuUI()
{
    const bool plainText = m_pane->Mode() == DraftFile::PlainTextMode;
    mnuFormatItem[0]->setChecked(!plainText);
    mnuFormatItem[1]->setChecked(plainText);
}

// ---- Loading and reading ------------------------------------------------

void CampaignBodyPart::LoadHtml(const QString &html)
{
    m_pane->DHTMLMsg->setDocumentHTML(html);
}

void CampaignBodyPart::LoadText(const QString &text)
{
    m_pane->rtfMsg->setPlainText(text);
}

bool CampaignBodyPart::ApplySource()
{
    return m_pane->ApplySource(&m_window);
}

bool CampaignBodyPart::SourceShownEmpty()
{
    return m_pane->SourceTabShown() && m_pane->rtfHTMLSource->toPlainText().isEmpty();
}

QString CampaignBodyPart::DocumentHTML()
{
    return m_pane->ReadDocumentHTML().value_or(QString());
}

QString CampaignBodyPart::DocumentText()
{
    return m_pane->ReadBodyText().value_or(QString());
}

QString CampaignBodyPart::PlainText()
{
    return m_pane->rtfMsg->toPlainText();
}

bool CampaignBodyPart::IsDirty()
{
    return m_pane->DHTMLMsg->IsDirty();
}

bool CampaignBodyPart::IsEmpty(qint32 mode)
{
    // Any mode other than 1 tests the plain-text editor.
    if (mode != 1)
        return PlainText().isEmpty();
    // A stray line break leaves a line feed as the body's text.
    return DocumentText().trimmed().isEmpty() && showsNothing(bodyMarkup(DocumentHTML()));
}

QWidget *CampaignBodyPart::Editor(qint32 mode)
{
    return mode == 1 ? static_cast<QWidget *>(m_pane->DHTMLMsg) : m_pane->rtfMsg;
}

// ---- Commands -------------------------------------------------------------

QStringList CampaignBodyPart::ToolKeys() const
{
    return {QStringLiteral("Open"),     QStringLiteral("Cut"),   QStringLiteral("Copy"),
            QStringLiteral("Paste"),    QStringLiteral("Undo"),  QStringLiteral("Redo"),
            QStringLiteral("Spelling"), QStringLiteral("Format")};
}

void CampaignBodyPart::ToolButtonClick(const QString &key, int index)
{
    const auto is = [&key](const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // EditItemOfKey gives 0 for a key that is no edit command, which falls through to the other
    // keys; a key matching none does nothing.
    if (const int item = MessageBodyPane::EditItemOfKey(key))
        mnuEditItem_Click(item);
    else if (is("Open"))
        OpenMessage();
    else if (is("Spelling"))
        SpellingCheck();
    else if (is("Format"))
        mnuFormatItem_Click(index == 2 ? 2 : 1);
}

void CampaignBodyPart::FileItemClick(int item)
{
    // Other File items are not handled here.
    if (item == 4)
        OpenMessage();
    else if (item == 5)
        SaveMessage();
}

void CampaignBodyPart::mnuEditItem_Click(int item)
{
    m_pane->EditItemClick(item);
}

void CampaignBodyPart::mnuFormatItem_Click(int item)
{
    // The pane may ask first and may not switch, so the mode is read back from the pane and the
    // state and check marks follow what it did.
    m_pane->FormatItemClick(&m_window, item, QStringLiteral("Slect OK to continue."));
    m_state.m_iMessageMode = m_pane->Mode() == DraftFile::PlainTextMode ? 2 : 1;
    UpdateFormatMenuUI();
}

void CampaignBodyPart::mnuInsertItem_Click(int item)
{
    if (item == 1) {
        // The attachment list belongs to the options part, reached through
        // the tool bar's "Attach".
        m_window.tlbMail_ButtonClick(QStringLiteral("Attach"));
        return;
    }
    // Items 3 to 8 are the pane's Insert items 1 to 6 (7 the separator).
    if (item >= 3 && item <= 8 && item != 7)
        m_pane->Insert(item - 2);
}

std::array<std::optional<bool>, 8> CampaignBodyPart::InsertMenuStates(const QString &kind)
{
    // An entry left empty leaves its item's enabled state as it was.
    std::array<std::optional<bool>, 8> states;
    const bool richText = kind == RichTextBox;
    const bool html = kind == HtmlControl;
    // Item 1 is only ever enabled here; for any other kind it keeps its state.
    if (richText || html)
        states[0] = true;
    // Text from File works in both editors; Picture, Hyperlink, Horizontal Line and HTML Code only
    // in the HTML control. Example: "RichTextBox" gives true, nothing, true, false, false, false,
    // nothing, false.
    states[2] = richText || html;
    for (int item : {4, 5, 6, 8})
        states[item - 1] = html;
    // Items 2 and 7 are separators.
    states[1].reset();
    states[6].reset();
    return states;
}

void CampaignBodyPart::UpdateInsertMenyUI()
{
    // ControlType::of gives the kind name of the control the pane currently targets.
    const auto states = InsertMenuStates(ControlType::of(m_pane->Target()));
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i])
            mnuInsertItem[int(i)]->setEnabled(*states[i]);
}

void CampaignBodyPart::UpdateEditToolBarUI()
{
    QAction *cut = mainToolButton(QStringLiteral("Cut"));
    QAction *copy = mainToolButton(QStringLiteral("Copy"));
    QAction *paste = mainToolButton(QStringLiteral("Paste"));
    QAction *undo = mainToolButton(QStringLiteral("Undo"));
    // All four buttons must exist; with any one missing, none is updated.
    if (cut && copy && paste && undo)
        m_pane->UpdateEditToolBarUI(cut, copy, paste, undo);
}

// ---- Encoding -------------------------------------------------------------

void CampaignBodyPart::SetEncoding()
{
    // IndexOf gives -1 for a charset not in the list: then no entry is checked and the remembered
    // index falls back to 0.
    const int checked = MessageEncodings::IndexOf(Globals::g_sLanguageCharSet);
    for (int i = 0; i < mnuEncoding.size(); ++i)
        if (!mnuEncoding[i]->isSeparator())
            mnuEncoding[i]->setChecked(i == checked);
    m_iEncodingIndex = checked < 0 ? 0 : checked;
}

void CampaignBodyPart::mnuEncoding_Click(int index)
{
    // The previous entry is unchecked by its remembered index; the new index names a real entry,
    // since only those are connected.
    mnuEncoding[m_iEncodingIndex]->setChecked(false);
    mnuEncoding[index]->setChecked(true);
    MessageEncodings::Choose(index);
    m_iEncodingIndex = index;
}

// ---- Body files and spelling ----------------------------------------------

void CampaignBodyPart::SaveMessage()
{
    const DraftFile::Mode mode = m_pane->Mode();
    QString body;
    if (mode == DraftFile::HtmlMode) {
        // A pending Source edit is applied first; when the editor is not ready the save is
        // dropped.
        if (!m_pane->ApplySource(&m_window))
            return;
        const std::optional<QString> html = m_pane->ReadDocumentHTML();
        // ReadDocumentHTML gives nothing when the editor is not ready; that is logged and no file
        // is written.
        if (!html) {
            modUtility::WriteErrorLog(QStringLiteral("frmMail_SaveMessage error: ")
                                      + DhtmlError::description(DhtmlError::NotReady));
            return;
        }
        body = *html;
    } else {
        body = m_pane->rtfMsg->toPlainText();
    }
    MessageBodyFile::SaveAs(&m_window, m_window.windowTitle(), body, mode);
}

void CampaignBodyPart::OpenMessage()
{
    const MessageChooser &chooser = messageChooser();
    if (!chooser)
        return;
    const std::optional<frmSelectMessage::Choice> picked =
        chooser(&m_window, m_window.Catalog(), m_state.m_iMessageMode);
    if (!picked)
        return;
    const QString &path = picked->MailingList;
    // A draft whose file is gone would otherwise empty the body.
    if (!QFileInfo::exists(path)) {
        UserDialogs::message(&m_window, QMessageBox::Warning, m_window.windowTitle(),
                             MessagePicker::NotFoundMessage(path));
        return;
    }
    // The file decides the mode, and SetMode runs before loading so the matching editor receives
    // the content.
    const qint32 mode = MessagePicker::BodyTypeOf(path);
    SetMode(mode);
    // Type 2 loads as plain text; any other type goes into the HTML editor after its tool bar is
    // disabled.
    if (mode == 2) {
        m_pane->rtfMsg->setPlainText(clsFileController().OpenTextFile(path));
    } else {
        m_pane->DisableHTMLToolBar();
        if (clsMessageEdit *edit = m_window.MessageEdit())
            edit->OpenFile(m_pane->DHTMLMsg, path, false);
    }
    // The draft's subject replaces the header's only when it is not empty.
    if (!picked->Subject.isEmpty() && m_window.txtSubject)
        m_window.txtSubject->setText(picked->Subject);
}

void CampaignBodyPart::SpellingCheck()
{
    m_pane->CheckSpelling();
    // Gives the window the focus back once the spelling check returns.
    m_window.activateWindow();
}
