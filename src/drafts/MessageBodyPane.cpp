/*
 * Holds the message body in two forms: a plain-text frame, and an HTML tab pair made of a design
 * view with a format bar and a raw source box. SetMode shows one form; ConvertToHtml and
 * ConvertToPlainText move the text across. Edit, insert, spelling and format commands go through
 * the controller given to setMessageEdit, which acts on whichever control is its target. Event
 * filters, focus changes and clicks keep that target current. Reads and writes of the HTML control
 * that come back not ready are retried once after the event loop has run.
 */
#include "MessageBodyPane.h"

#include "ControlType.h"
#include "DHTMLEdit.h"
#include "FontLists.h"
#include "LogFiles.h"
#include "UserDialogs.h"
#include "clsMessageEdit.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

// Kind names recorded with ControlType::set. The Update*UI methods compare against them to choose
// how menu items are enabled.
const QString RichTextBox = QStringLiteral("RichTextBox");
const QString TextBox = QStringLiteral("TextBox");
const QString HtmlControl = QStringLiteral("DHTMLEdit");

// Tab indexes in the order the constructor adds the tabs.
constexpr int EditTab = 0;
constexpr int SourceTab = 1;

// How often the not-ready retry lets the event loop run before it tries again.
constexpr int NotReadyYields = 100;

// Runs the read or write once more after the control answered that it is
// still preparing its document, letting the event loop run meanwhile.
template<typename Operation, typename Failed> auto withNotReadyRetry(Operation op, Failed failed)
{
    // failed() decides whether a result means "not ready"; any other result is returned at once.
    auto result = op();
    if (!failed(result))
        return result;
    // The second result is returned whatever it is. A control that is still not ready passes its
    // failure back to the caller.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (int i = 0; i < NotReadyYields; ++i)
        QCoreApplication::processEvents();
    result = op();
    QGuiApplication::restoreOverrideCursor();
    return result;
}

// A format-bar picture: the button's mark drawn as text.
QIcon glyphIcon(const QString &glyph, bool bold = false, bool italic = false,
                bool underline = false)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("Serif"));
    // Marks longer than one character, such as "1." or "≡L", get a smaller size to fit the
    // 20-pixel picture.
    font.setPixelSize(glyph.size() > 1 ? 9 : 15);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    // The colour is read from the palette when the picture is made, so an icon already made does
    // not follow later palette changes.
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// key becomes the action's object name and is passed to formatButtonClicked. glyph is UTF-8 text.
struct FormatBarButton
{
    const char *key;
    const char *glyph;
    bool bold, italic, underline;
    const char *tooltip;
};

// The format bar's buttons in their order on the bar, keyed as the
// controller's format commands.
const FormatBarButton FormatBarButtons[] = {
    {"Bold", "B", true, false, false, "Bold"},
    {"Italic", "I", false, true, false, "Italic"},
    {"Underline", "U", false, false, true, "Underline"},
    {"Color", "A", true, false, true, "Color"},
    {"Numbers", "1.", false, false, false, "Numbers"},
    {"Bullets", "\u2022", true, false, false, "Bullets"},
    {"Outdent", "\u21E4", false, false, false, "Outdent"},
    {"Indent", "\u21E5", false, false, false, "Indent"},
    {"LeftJustify", "\u2261L", false, false, false, "Leftv Justify"},
    {"Center", "\u2261C", false, false, false, "Center"},
    {"RightJustify", "\u2261R", false, false, false, "Right Justify"},
};

} // namespace

// The HTML command for each Edit menu item, indexed by 1-based item number, with index 0 unused.
// The zeros at 3, 8 and 10 match the separators in EditMenuCaptions. UpdateEditMenuUI reads
// commands[item] for items[item - 1].
const std::array<qint32, 12> &MessageBodyPane::EditCommands()
{
    static const std::array<qint32, 12> commands = {
        0,
        DhtmlCommand::Undo,
        DhtmlCommand::Redo,
        0,
        DhtmlCommand::Cut,
        DhtmlCommand::Copy,
        DhtmlCommand::Paste,
        DhtmlCommand::Delete,
        0,
        DhtmlCommand::SelectAll,
        0,
        DhtmlCommand::FindText,
    };
    return commands;
}

// Separators use up a number too, so names and the onItem index follow the caption list. For
// example, the second caption is named "FormatMenuItem2" and calls onItem(2). Without a context,
// the menu owns the connection.
QList<QAction *> MessageBodyPane::AddMenuItems(QMenu *menu, const QString &name,
                                               const QStringList &captions, QObject *context,
                                               const std::function<void(int)> &onItem)
{
    QList<QAction *> items;
    for (int i = 0; i < captions.size(); ++i) {
        QAction *item =
            captions[i] == QLatin1String("-") ? menu->addSeparator() : menu->addAction(captions[i]);
        item->setObjectName(name + QString::number(i + 1));
        if (onItem && !item->isSeparator())
            QObject::connect(item, &QAction::triggered, context ? context : menu,
                             [onItem, i] { onItem(i + 1); });
        items.append(item);
    }
    return items;
}

// Keys missing from the table, such as "-", become separators. Each known key's click calls
// onClick with that key. Returns the format drop-down, or nullptr when keys has no "Format".
QMenu *MessageBodyPane::AddToolButtons(QToolBar *bar, const QStringList &keys, QObject *context,
                                       const std::function<void(const QString &)> &onClick,
                                       const std::function<void(int)> &onFormat)
{
    const QStyle *style = bar->style();
    const auto themed = [](const char *name) {
        return QIcon::fromTheme(QLatin1String(name));
    };
    // Maps each key to its tooltip and icon. Themed icons come back null when the current icon
    // theme lacks the name.
    const std::map<QString, std::pair<const char *, QIcon>> buttons = {
        {QStringLiteral("New"), {"Create a new message", style->standardIcon(QStyle::SP_FileIcon)}},
        {QStringLiteral("Save"),
         {"Save message", style->standardIcon(QStyle::SP_DialogSaveButton)}},
        {QStringLiteral("Open"),
         {"Open a message", style->standardIcon(QStyle::SP_DialogOpenButton)}},
        {QStringLiteral("Cut"), {"Cut", themed("edit-cut")}},
        {QStringLiteral("Copy"), {"Copy", themed("edit-copy")}},
        {QStringLiteral("Paste"), {"Paste", themed("edit-paste")}},
        {QStringLiteral("Undo"), {"Undo", style->standardIcon(QStyle::SP_ArrowBack)}},
        {QStringLiteral("Spelling"), {"Check spelling", themed("tools-check-spelling")}},
        {QStringLiteral("Format"),
         {"Select message format", style->standardIcon(QStyle::SP_FileDialogDetailedView)}},
    };
    QMenu *formats = nullptr;
    for (const QString &key : keys) {
        const auto button = buttons.find(key);
        if (button == buttons.end()) {
            bar->addSeparator();
            continue;
        }
        QAction *action = bar->addAction(button->second.second, key);
        action->setObjectName(key);
        action->setToolTip(QLatin1String(button->second.first));
        QObject::connect(action, &QAction::triggered, context, [onClick, key] { onClick(key); });
        if (key != QLatin1String("Format"))
            continue;
        // A click on the button itself is the caller's; the drop-down holds
        // both formats.
        formats = new QMenu(bar);
        formats->setObjectName(QStringLiteral("FormatMenu"));
        AddMenuItems(formats, QStringLiteral("FormatMenuItem"),
                     {QStringLiteral("Rich Text(HTML)"), QStringLiteral("Plain Text")}, context,
                     onFormat);
        // The caption order makes action 0 the HTML item and action 1 the plain-text item.
        // onFormat therefore receives 1 or 2, the numbers FormatItemClick expects.
        formats->actions()[0]->setObjectName(QStringLiteral("HTML"));
        formats->actions()[1]->setObjectName(QStringLiteral("Text"));
        action->setMenu(formats);
        // In this popup mode a click on the button's main part still triggers the action, and only
        // the arrow opens the menu.
        if (auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return formats;
}

// The item numbers (1 to 11, separators included) are the ones EditItemClick, EditCommands and
// UpdateEditMenuUI rely on.
QStringList MessageBodyPane::EditMenuCaptions()
{
    return {QStringLiteral("&Undo"),   QStringLiteral("&Redo"), QStringLiteral("-"),
            QStringLiteral("Cu&t"),    QStringLiteral("&Copy"), QStringLiteral("&Paste"),
            QStringLiteral("&Delete"), QStringLiteral("-"),     QStringLiteral("&Select All"),
            QStringLiteral("-"),       QStringLiteral("F&ind")};
}

// Builds both forms hidden; nothing shows until SetMode picks a mode. Some widgets must exist
// before others: fraHTML before makeFormatBar, which parents the bar to it, and the combos before
// InitializeFont.
MessageBodyPane::MessageBodyPane(QWidget *parent)
    : QWidget(parent)
{
    fraText = new QFrame(this);
    fraText->setObjectName(QStringLiteral("fraText"));
    rtfMsg = new QPlainTextEdit(fraText);
    rtfMsg->setObjectName(QStringLiteral("rtfMsg"));
    ControlType::set(rtfMsg, RichTextBox);
    auto *textLayout = new QVBoxLayout(fraText);
    textLayout->setContentsMargins(3, 3, 3, 3);
    textLayout->addWidget(rtfMsg);

    sstHTML = new QTabWidget(this);
    sstHTML->setObjectName(QStringLiteral("sstHTML"));
    // Created without a parent; addTab gives it one.
    fraHTML = new QWidget;
    fraHTML->setObjectName(QStringLiteral("fraHTML"));
    tlbDHTML = makeFormatBar();
    DHTMLMsg = new DHTMLEdit(fraHTML);
    DHTMLMsg->setObjectName(QStringLiteral("DHTMLMsg"));
    ControlType::set(DHTMLMsg, HtmlControl);
    auto *htmlLayout = new QVBoxLayout(fraHTML);
    htmlLayout->setContentsMargins(3, 3, 3, 3);
    htmlLayout->addWidget(tlbDHTML);
    htmlLayout->addWidget(DHTMLMsg, 1);
    fraHTMLSource = new QWidget;
    fraHTMLSource->setObjectName(QStringLiteral("fraHTMLSource"));
    rtfHTMLSource = new QPlainTextEdit(fraHTMLSource);
    rtfHTMLSource->setObjectName(QStringLiteral("rtfHTMLSource"));
    ControlType::set(rtfHTMLSource, RichTextBox);
    auto *sourceLayout = new QVBoxLayout(fraHTMLSource);
    sourceLayout->setContentsMargins(3, 3, 3, 3);
    sourceLayout->addWidget(rtfHTMLSource);
    sstHTML->addTab(fraHTML, QStringLiteral("Edit"));
    sstHTML->addTab(fraHTMLSource, QStringLiteral("Source"));
    sstHTML->setCurrentIndex(EditTab);

    dlgColour = new QColorDialog(this);
    dlgColour->setObjectName(QStringLiteral("dlgColour"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraText);
    layout->addWidget(sstHTML);
    fraText->hide();
    sstHTML->hide();

    // Fills the font lists from the system's families, with the fallback names when the system
    // lists none.
    InitializeFont(QFontDatabase::families());

    // Key presses reach the box itself, while mouse presses reach its viewport. eventFilter tells
    // the two apart by the watched object.
    for (QWidget *watched : {static_cast<QWidget *>(rtfMsg), rtfMsg->viewport(),
                             static_cast<QWidget *>(rtfHTMLSource), rtfHTMLSource->viewport()})
        watched->installEventFilter(this);
    // Application-wide focus changes are passed on; focusChanged ignores widgets outside this
    // pane.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusChanged(now); });
    connect(rtfMsg, &QPlainTextEdit::selectionChanged, this, &MessageBodyPane::EditButtonsChanged);
    connect(rtfMsg, &QPlainTextEdit::textChanged, this, &MessageBodyPane::PlainTextChanged);
    connect(rtfHTMLSource, &QPlainTextEdit::selectionChanged, this,
            &MessageBodyPane::EditButtonsChanged);
    connect(sstHTML, &QTabWidget::currentChanged, this, &MessageBodyPane::sstHTML_Click);
    // The control reports from inside its page's messages, where a read of
    // its state would wait for the next message: handle them afterwards.
    connect(DHTMLMsg, &DHTMLEdit::DocumentComplete, this, &MessageBodyPane::DocumentComplete,
            Qt::QueuedConnection);
    // At most one DisplayChanged is queued at a time. The flag is cleared when the queued call
    // runs, so a burst of notices causes a single refresh.
    connect(DHTMLMsg, &DHTMLEdit::DisplayChanged, this, [this] {
        if (m_displayChangeQueued)
            return;
        m_displayChangeQueued = true;
        QMetaObject::invokeMethod(this, &MessageBodyPane::DisplayChanged, Qt::QueuedConnection);
    });
    // A mouse press in the design view makes it the target, even when focus does not change.
    connect(DHTMLMsg, &DHTMLEdit::onmousedown, this, [this] { setTarget(DHTMLMsg); });
}

MessageBodyPane::~MessageBodyPane() = default;

QToolBar *MessageBodyPane::makeFormatBar()
{
    auto *bar = new QToolBar(fraHTML);
    bar->setObjectName(QStringLiteral("tlbDHTML"));
    bar->setIconSize(QSize(20, 20));
    cboFont = new QComboBox(bar);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboFont->setAccessibleName(QStringLiteral("Font"));
    cboFontSize = new QComboBox(bar);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->setAccessibleName(QStringLiteral("FontSize"));
    // Both combos get the same editable, non-inserting setup.
    for (QComboBox *list : {cboFont, cboFontSize}) {
        // Editable so the controller can show a font the list does not hold,
        // or none for a mixed selection.
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
    }
    cboFont->setMinimumContentsLength(14);
    cboFontSize->setMinimumContentsLength(2);
    QAction *font = bar->addWidget(cboFont);
    font->setObjectName(QStringLiteral("Font"));
    QAction *size = bar->addWidget(cboFontSize);
    size->setObjectName(QStringLiteral("FontSize"));
    // activated fires only on a user's choice, not when the controller sets the text or index.
    // Refreshing the lists therefore sends no command back.
    connect(cboFont, &QComboBox::activated, this, &MessageBodyPane::fontChosen);
    connect(cboFontSize, &QComboBox::activated, this, &MessageBodyPane::fontSizeChosen);

    for (const FormatBarButton &picture : FormatBarButtons) {
        const QString key = QLatin1String(picture.key);
        // An icon with empty text. The icon text set below gives the action a readable label.
        QAction *button = bar->addAction(glyphIcon(QString::fromUtf8(picture.glyph), picture.bold,
                                                   picture.italic, picture.underline),
                                         QString());
        button->setObjectName(key);
        button->setToolTip(QLatin1String(picture.tooltip));
        button->setIconText(QLatin1String(picture.tooltip));
        connect(button, &QAction::triggered, this, [this, key] { formatButtonClicked(key); });
    }
    return bar;
}

// After sorting, index 0 is the first font alphabetically, and the size list starts at "1".
void MessageBodyPane::InitializeFont(const QStringList &families)
{
    cboFont->clear();
    cboFont->addItems(FontLists::FontListEntries(families));
    cboFont->setCurrentIndex(0);
    cboFontSize->clear();
    cboFontSize->addItems(FontLists::FontSizes());
    cboFontSize->setCurrentIndex(0);
}

void MessageBodyPane::setMessageEdit(clsMessageEdit *edit)
{
    m_edit = edit;
}

// The target is held by the controller. Without a controller this returns null, so every targetIs
// check fails.
QWidget *MessageBodyPane::Target() const
{
    return m_edit ? m_edit->EditControl() : nullptr;
}

void MessageBodyPane::setTarget(QWidget *control)
{
    if (m_edit)
        m_edit->setEditControl(control);
}

bool MessageBodyPane::targetIs(const QWidget *control) const
{
    return Target() == control;
}

bool MessageBodyPane::plainTextIsTarget() const
{
    return targetIs(rtfMsg);
}

// Adds boxes from outside the pane to target tracking. In eventFilter, focus-in and presses
// retarget to them, and releases also announce an edit-button change.
void MessageBodyPane::TrackTarget(QWidget *box)
{
    m_trackedBoxes.append(box);
    box->installEventFilter(this);
}

bool MessageBodyPane::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Any key press in the plain box marks undo as available and keeps the current redo state. The
    // pane keeps its own undo flags for that box.
    if (watched == rtfMsg && type == QEvent::KeyPress) {
        setUndoState(true, m_redoEnabled);
    } else if (type == QEvent::MouseButtonPress) {
        if (watched == rtfMsg->viewport())
            setTarget(rtfMsg);
        else if (watched == rtfHTMLSource->viewport())
            setTarget(rtfHTMLSource);
    }
    // Runs after the checks above for every event. The event is always passed on; nothing is
    // consumed here.
    if (auto *box = qobject_cast<QWidget *>(watched); box && m_trackedBoxes.contains(box)) {
        switch (type) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            setTarget(box);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            setTarget(box);
            Q_EMIT EditButtonsChanged();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// now is null when focus leaves the application. The ancestor check covers child widgets inside
// the HTML control.
void MessageBodyPane::focusChanged(QWidget *now)
{
    if (!now)
        return;
    if (now == rtfMsg || now == rtfHTMLSource)
        setTarget(now);
    else if (now == DHTMLMsg || DHTMLMsg->isAncestorOf(now))
        setTarget(DHTMLMsg);
}

// The focus proxy is set as well, so a control that forwards focus leaves or joins the tab order
// completely.
void MessageBodyPane::joinTabOrder(QWidget *control, bool join)
{
    const Qt::FocusPolicy policy = join ? Qt::StrongFocus : Qt::NoFocus;
    control->setFocusPolicy(policy);
    if (QWidget *proxy = control->focusProxy())
        proxy->setFocusPolicy(policy);
}

// Asking for the current mode returns early without emitting ModeChanged. m_mode is set before the
// signal, so listeners see the new mode.
void MessageBodyPane::SetMode(DraftFile::Mode mode)
{
    if (mode == m_mode)
        return;
    const bool html = mode == DraftFile::HtmlMode;
    sstHTML->setVisible(html);
    fraText->setVisible(!html);
    joinTabOrder(rtfMsg, !html);
    joinTabOrder(cboFont, html);
    joinTabOrder(cboFontSize, html);
    joinTabOrder(DHTMLMsg, html);
    joinTabOrder(rtfHTMLSource, html);
    m_mode = mode;
    Q_EMIT ModeChanged(mode);
}

// The mode switches first. The whole HTML is then read only to learn whether the document holds
// anything. An empty document leaves the plain box's text as it was, and a failed body read logs
// not-ready and keeps the old text.
void MessageBodyPane::ConvertToPlainText()
{
    SetMode(DraftFile::PlainTextMode);
    const std::optional<QString> html = ReadDocumentHTML();
    if (html && !html->isEmpty()) {
        if (const std::optional<QString> text = ReadBodyText())
            rtfMsg->setPlainText(*text);
        else
            modUtility::WriteErrorLog(m_log.formatItem
                                      + DhtmlError::description(DhtmlError::NotReady));
    }
    rtfMsg->setFocus();
    setTarget(rtfMsg);
}

void MessageBodyPane::ConvertToHtml()
{
    // Converting into HTML mode twice would rewrite the body and reformat it, so the current mode
    // returns early.
    if (m_mode == DraftFile::HtmlMode)
        return;
    SetMode(DraftFile::HtmlMode);
    // A non-zero DhtmlResult is an error. The mode has already switched, so a failed write leaves
    // HTML mode with the old document.
    if (const DhtmlResult error = WriteBodyText(rtfMsg->toPlainText()))
        modUtility::WriteErrorLog(m_log.formatItem + DhtmlError::description(error));
    // The body was just written: the source box's older text must not go
    // back into the document as the tab changes.
    {
        // Blocking the signal keeps sstHTML_Click from running loadSourceIntoDocument during this
        // switch.
        const QSignalBlocker quiet(sstHTML);
        sstHTML->setCurrentIndex(EditTab);
    }
    showEditTab();
    // The page selects only in a focused view.
    DHTMLMsg->setFocus();
    // The whole body is set to Arial at size 2, and the caret is then moved to the end.
    if (m_edit) {
        m_edit->SelectALL();
        m_edit->ExecFormatCommand(QStringLiteral("Setfontname"), QStringLiteral("Arial"));
        m_edit->ExecFormatCommand(QStringLiteral("Setfontsize"), 2);
        m_edit->MoveToEnd(DHTMLMsg);
    }
    DHTMLMsg->setFocus();
}

// item is the format menu's number: 1 for HTML, 2 for plain text, any other value does nothing.
// The warning is asked even in plain-text mode, but the conversion runs only on Yes when the mode
// is not plain text yet.
void MessageBodyPane::FormatItemClick(QWidget *owner, int item, const QString &warningEnd)
{
    if (item == 1) {
        ConvertToHtml();
        return;
    }
    if (item != 2)
        return;
    const auto answer = UserDialogs::message(
        owner, QMessageBox::Warning, QStringLiteral("Message Draft"),
        QStringLiteral("Warning: By changing the format of this message from HTML to plain "
                       "text, you will lose any current formating in the message.\r\n\r\n")
            + warningEnd,
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes && m_mode != DraftFile::PlainTextMode)
        ConvertToPlainText();
}

// In plain-text mode the source tab never counts as shown.
bool MessageBodyPane::SourceTabShown() const
{
    return m_mode == DraftFile::HtmlMode && sstHTML->currentIndex() == SourceTab;
}

// Source edits are pushed into the document before a save. The result is true when the control is
// idle or its HTML can still be read; a busy control with unreadable HTML gets the warning and
// false.
bool MessageBodyPane::ApplySource(QWidget *owner)
{
    if (SourceTabShown())
        loadSourceIntoDocument();
    // A read waits for the control until it is ready or its time is up.
    if (!DHTMLMsg->Busy() || DHTMLMsg->DocumentHTML())
        return true;
    UserDialogs::message(owner, QMessageBox::Warning, owner ? owner->windowTitle() : QString(),
                         QStringLiteral("The message is still being prepared. Nothing was saved; "
                                        "please try again in a moment."));
    return false;
}

// Retried once when the control gives no text.
std::optional<QString> MessageBodyPane::ReadBodyText()
{
    return withNotReadyRetry([this] { return DHTMLMsg->bodyText(); },
                             [](const std::optional<QString> &text) { return !text; });
}

// Retried once when the control gives no HTML.
std::optional<QString> MessageBodyPane::ReadDocumentHTML()
{
    return withNotReadyRetry([this] { return DHTMLMsg->DocumentHTML(); },
                             [](const std::optional<QString> &text) { return !text; });
}

// Only NotReady counts as a failure to retry. Other errors are returned at once.
DhtmlResult MessageBodyPane::WriteBodyText(const QString &text)
{
    return withNotReadyRetry([this, &text] { return DHTMLMsg->setBodyText(text); },
                             [](DhtmlResult result) { return result == DhtmlError::NotReady; });
}

// tab is the new index; tab changes in plain-text mode are ignored.
void MessageBodyPane::sstHTML_Click(int tab)
{
    if (m_mode != DraftFile::HtmlMode)
        return;
    if (tab == SourceTab) {
        // When the control is busy, the source box keeps its previous text and m_sourceShown keeps
        // the matching snapshot.
        if (!DHTMLMsg->Busy()) {
            m_sourceShown = DHTMLMsg->DocumentHTML().value_or(QString());
            // The snapshot is taken after this replacement, so an untouched source still equals
            // m_sourceShown and is not reloaded.
            if (m_tradeMarkAsEntity)
                m_sourceShown.replace(QChar(0x2122), QStringLiteral("&trade;"));
            rtfHTMLSource->setPlainText(m_sourceShown);
        }
        joinTabOrder(rtfHTMLSource, true);
        joinTabOrder(cboFont, false);
        joinTabOrder(cboFontSize, false);
        joinTabOrder(DHTMLMsg, false);
        rtfHTMLSource->setFocus();
        setTarget(rtfHTMLSource);
        return;
    }
    // Leaving the source tab sends its edits back before the design view regains focus.
    loadSourceIntoDocument();
    showEditTab();
    DHTMLMsg->setFocus();
}

void MessageBodyPane::loadSourceIntoDocument()
{
    const QString source = rtfHTMLSource->toPlainText();
    // Only edits made on the "Source" tab go back: reloading an unchanged
    // source would drop the document's own changed mark and undo steps.
    if (!source.isEmpty() && source != m_sourceShown) {
        DHTMLMsg->setDocumentHTML(source);
        m_sourceShown = source;
        Q_EMIT SourceApplied();
    }
}

void MessageBodyPane::showEditTab()
{
    // Only the design view, the font lists and the format bar stay in the tab order while the Edit
    // tab shows.
    joinTabOrder(rtfHTMLSource, false);
    joinTabOrder(cboFont, true);
    joinTabOrder(cboFontSize, true);
    joinTabOrder(DHTMLMsg, true);
    setTarget(DHTMLMsg);
}

// The design view becomes the target before the command, even when focus is elsewhere. Every key
// except "Color" goes straight to the controller.
void MessageBodyPane::formatButtonClicked(const QString &key)
{
    setTarget(DHTMLMsg);
    if (!m_edit)
        return;
    if (key != QLatin1String("Color")) {
        m_edit->ExecFormatCommand(key);
        return;
    }
    // The colour dialog always opens on black.
    dlgColour->setCurrentColor(Qt::black);
    if (dlgColour->exec() != QDialog::Accepted)
        return;
    const QColor colour = dlgColour->selectedColor();
    // The colour as the controller takes it: 0xBBGGRR.
    const qint64 value = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    // An empty result sends no command.
    if (const std::optional<QString> text = clsMessageEdit::FormatRGBString(value))
        m_edit->ExecFormatCommand(key, *text);
}

// Ignored until the first DocumentComplete, the only place m_documentReady is set.
void MessageBodyPane::fontChosen()
{
    if (!m_documentReady || !m_edit)
        return;
    setTarget(DHTMLMsg);
    m_edit->ExecFormatCommand(QStringLiteral("Setfontname"), cboFont->currentText());
}

void MessageBodyPane::fontSizeChosen()
{
    if (!m_documentReady || !m_edit)
        return;
    setTarget(DHTMLMsg);
    m_edit->ExecFormatCommand(QStringLiteral("Setfontsize"), cboFontSize->currentText().toInt());
}

void MessageBodyPane::DocumentComplete()
{
    // Only the first completed document retargets; later ones only refresh the bar.
    if (!m_documentReady) {
        setTarget(DHTMLMsg);
        m_documentReady = true;
    }
    // A document loaded after DisableHTMLToolBar gets its format bar back.
    RefreshFormatBar();
}

void MessageBodyPane::DisplayChanged()
{
    // Cleared before any early return, so a later notice can queue a fresh call.
    m_displayChangeQueued = false;
    // While a command is still with the page, reading the page's state would
    // wait inside the wait already running for that command, and the engine
    // hands no answer to a wait nested that way until it times out (seconds
    // of a frozen window). The answer reports a display change of its own.
    if (DHTMLMsg->Busy())
        return;
    // The edit buttons are announced only while the design view is the target.
    RefreshFormatBar();
    if (targetIs(DHTMLMsg))
        Q_EMIT EditButtonsChanged();
}

void MessageBodyPane::RefreshFormatBar()
{
    // Reads the controller's state into the bar and lists only while the design view is the target
    // and idle.
    if (!m_edit || !targetIs(DHTMLMsg) || DHTMLMsg->Busy())
        return;
    m_edit->UpdateToolBarUI(tlbDHTML);
    m_edit->UpdateFontCombos(cboFont, cboFontSize);
}

void MessageBodyPane::DisableHTMLToolBar()
{
    // The lists are emptied and disabled.
    for (QComboBox *list : {cboFont, cboFontSize}) {
        list->setEditText(QString());
        list->setEnabled(false);
    }
    // Only bar actions whose names match the controller's format-button keys are disabled.
    for (const auto &button : clsMessageEdit::FormatButtons())
        for (QAction *action : tlbDHTML->actions())
            if (action->objectName() == QLatin1String(button.key))
                action->setEnabled(false);
    // Lets pending events, paint events included, run before returning.
    QCoreApplication::processEvents();
}

void MessageBodyPane::EditItemClick(int item)
{
    // Numbers follow EditMenuCaptions. The separators (3, 8, 10) and unknown numbers fall to the
    // default and do nothing.
    switch (item) {
    case 1:
        Undo();
        break;
    case 2:
        Redo();
        break;
    case 4:
        Cut();
        break;
    case 5:
        Copy();
        break;
    case 6:
        Paste();
        break;
    case 7:
        Delete();
        break;
    case 9:
        SelectAll();
        break;
    case 11:
        Find();
        break;
    default:
        break;
    }
}

// Maps toolbar keys to Edit item numbers without regard to case. For example, "paste" gives 6.
// Keys with no item give 0, which EditItemClick ignores.
int MessageBodyPane::EditItemOfKey(const QString &key)
{
    static const std::pair<const char *, int> keys[] = {
        {"Undo", 1}, {"Redo", 2}, {"Cut", 4}, {"Copy", 5}, {"Paste", 6}, {"Delete", 7},
    };
    for (const auto &[name, item] : keys)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return item;
    return 0;
}

// The signal is emitted on every call, even when nothing changed.
void MessageBodyPane::setUndoState(bool undo, bool redo)
{
    m_undoEnabled = undo;
    m_redoEnabled = redo;
    Q_EMIT UndoStateChanged(undo, redo);
}

void MessageBodyPane::Undo()
{
    if (!m_edit)
        return;
    // The plain box is tracked as a single step: after an undo, undo turns off and redo turns on.
    if (plainTextIsTarget()) {
        rtfMsg->undo();
        setUndoState(false, true);
    } else {
        m_edit->Undo();
    }
}

void MessageBodyPane::Redo()
{
    if (!m_edit)
        return;
    if (plainTextIsTarget()) {
        rtfMsg->redo();
        setUndoState(true, false);
    } else if (const DhtmlResult error = m_edit->Redo()) {
        modUtility::WriteErrorLog(m_log.editItem + DhtmlError::description(error));
    }
}

void MessageBodyPane::Cut()
{
    if (!m_edit)
        return;
    // The controller cuts from the current target; only the plain box's undo flags are updated
    // here.
    m_edit->Cut();
    if (plainTextIsTarget())
        setUndoState(true, false);
}

void MessageBodyPane::Copy()
{
    if (m_edit)
        m_edit->Copy();
}

void MessageBodyPane::Paste()
{
    if (!m_edit)
        return;
    m_edit->Paste();
    if (plainTextIsTarget())
        setUndoState(true, false);
}

void MessageBodyPane::Delete()
{
    if (!m_edit)
        return;
    // Errors are logged, and the plain box's undo flags are set whether or not the delete failed.
    if (const DhtmlResult error = m_edit->Delete())
        modUtility::WriteErrorLog(m_log.editItem + DhtmlError::description(error));
    if (plainTextIsTarget())
        setUndoState(true, false);
}

void MessageBodyPane::SelectAll()
{
    if (m_edit)
        m_edit->SelectALL();
}

void MessageBodyPane::Find()
{
    if (m_edit)
        m_edit->FindText();
}

void MessageBodyPane::Insert(int item)
{
    if (!m_edit)
        return;
    // Item 1 retargets to the box where the body is edited. Other items act on whatever the target
    // already is.
    if (item == 1) {
        // The text goes where the body is edited: the plain-text box, or in
        // HTML mode the design view or the source box.
        QWidget *into = m_mode != DraftFile::HtmlMode ? static_cast<QWidget *>(rtfMsg)
                        : sstHTML->currentIndex() == SourceTab
                            ? static_cast<QWidget *>(rtfHTMLSource)
                            : DHTMLMsg;
        setTarget(into);
    }
    // Item 5 is the separator; the HTML code dialog is code 5.
    const qint32 code = item == 6 ? 5 : item;
    // Only negative results are logged.
    if (const DhtmlResult error = m_edit->Insert(code); error < 0)
        modUtility::WriteErrorLog(QStringLiteral("mnuInsertItem_Click error: ")
                                  + DhtmlError::description(error));
}

void MessageBodyPane::CheckSpelling()
{
    if (!m_edit)
        return;
    // Selects the plain box or the source box, or null for the design view, which is handled
    // below.
    QPlainTextEdit *box = m_mode != DraftFile::HtmlMode          ? rtfMsg
                          : sstHTML->currentIndex() == SourceTab ? rtfHTMLSource
                                                                 : nullptr;
    if (box) {
        const QString text = box->toPlainText();
        const QString corrected = m_edit->SpellingCheck(text);
        // Text is written back only when a correction changed it. setPlainText clears the box's
        // undo history.
        if (corrected != text)
            box->setPlainText(corrected);
        return;
    }
    // Corrections go into the document's text in place, keeping its markup.
    if (!ReadBodyText()) {
        // The not-ready case is logged only when a spelling prefix is set.
        if (!m_log.spelling.isEmpty())
            modUtility::WriteErrorLog(m_log.spelling
                                      + DhtmlError::description(DhtmlError::NotReady));
        return;
    }
    m_edit->SpellingCheck(DHTMLMsg);
}

void MessageBodyPane::UpdateEditMenuUI(const QList<QAction *> &items)
{
    // All eleven items are indexed below, so shorter lists are left untouched.
    if (!m_edit || items.size() < 11)
        return;
    const QString kind = ControlType::of(Target());
    const auto &commands = EditCommands();
    // HTML target: each item with a non-zero command asks the controller; separators are skipped.
    if (kind == HtmlControl) {
        for (int item = 1; item <= 11; ++item)
            if (commands[item] != 0)
                items[item - 1]->setEnabled(m_edit->IsDHTMLEditMenuButtonEnable(commands[item]));
        return;
    }
    // Targets of any other kind leave the menu as it is.
    if (kind != TextBox && kind != RichTextBox)
        return;
    const bool selection = m_edit->IsTextCutCopyDeleteEnable();
    items[0]->setEnabled(m_undoEnabled);
    items[1]->setEnabled(m_redoEnabled);
    items[3]->setEnabled(selection);
    items[4]->setEnabled(selection);
    items[5]->setEnabled(m_edit->IsTextPastalEnable());
    items[6]->setEnabled(selection);
    // Select All needs text in the target, read from a line edit or a plain box. Other widget
    // types count as empty.
    QString text;
    if (auto *line = qobject_cast<QLineEdit *>(Target()))
        text = line->text();
    else if (auto *box = qobject_cast<QPlainTextEdit *>(Target()))
        text = box->toPlainText();
    items[8]->setEnabled(!text.isEmpty());
    // Find is enabled only when the target's kind is RichTextBox.
    items[10]->setEnabled(kind == RichTextBox);
}

void MessageBodyPane::UpdateInsertMenuUI(const QList<QAction *> &items)
{
    if (items.size() < 6)
        return;
    const QString kind = ControlType::of(Target());
    for (int item = 1; item <= 6; ++item) {
        if (item == 5)
            continue;
        // A TextBox target disables every item, and a RichTextBox target enables only item 1. Any
        // other kind, the HTML control or none, enables all of them.
        const bool enabled = kind == TextBox ? false : kind == RichTextBox ? item == 1 : true;
        items[item - 1]->setEnabled(enabled);
    }
}

void MessageBodyPane::UpdateEditToolBarUI(QAction *cut, QAction *copy, QAction *paste,
                                          QAction *undo)
{
    if (!m_edit)
        return;
    // A target of any other kind leaves the four actions as they are.
    const QString kind = ControlType::of(Target());
    if (kind == HtmlControl) {
        cut->setEnabled(m_edit->IsDHTMLEditMenuButtonEnable(DhtmlCommand::Cut));
        copy->setEnabled(m_edit->IsDHTMLEditMenuButtonEnable(DhtmlCommand::Copy));
        paste->setEnabled(m_edit->IsDHTMLEditMenuButtonEnable(DhtmlCommand::Paste));
        undo->setEnabled(m_edit->IsDHTMLEditMenuButtonEnable(DhtmlCommand::Undo));
    } else if (kind == TextBox || kind == RichTextBox) {
        const bool selection = m_edit->IsTextCutCopyDeleteEnable();
        cut->setEnabled(selection);
        copy->setEnabled(selection);
        paste->setEnabled(m_edit->IsTextPastalEnable());
        // Undo here depends on whether the plain box holds text, whichever text box is the target.
        undo->setEnabled(!rtfMsg->toPlainText().isEmpty());
    }
}
