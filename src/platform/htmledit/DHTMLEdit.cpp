/*
 * Hosts an HTML editor in a QWebEngineView whose page runs editor.js in an isolated script world
 * and reports back through a QWebChannel bridge. Each load bumps m_generation and injects the
 * script with that number, so stale reports are dropped; state reports also carry a serial that
 * must not go backwards. runEditorCall counts asynchronous page calls, and readers block in
 * waitUntilReady, a timed nested event loop, until loading and every call have finished. The
 * control caches the page's latest state and keeps the file's original bytes, so an unedited
 * document saves unchanged.
 */
#include "DHTMLEdit.h"

#include "AppPaths.h"
#include "ControlType.h"
#include "HtmlDocumentFile.h"
#include "HtmlEditDialogs.h"
#include "HtmlPageBridge.h"
#include "PictureTag.h"
#include "UserDialogs.h"
#include "frmInsertPicture.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE
// must stand outside any namespace.
static void initHtmlEditResources()
{
    Q_INIT_RESOURCE(htmledit);
}

namespace {

QString readResource(const QString &path)
{
    QFile file(path);
    // A missing resource ends the program, since the control cannot edit without its script.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// A value as a script literal.
QString scriptValue(const QVariant &value)
{
    // QJsonDocument only serializes arrays and objects, so the value is wrapped in a one-element
    // array whose brackets are then cut off: text comes out as a quoted, JSON-escaped literal, and
    // an invalid QVariant as null.
    const QJsonValue json = QJsonValue::fromVariant(value);
    return QString::fromUtf8(QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QString scriptCall(const char *function, const QVariantList &arguments = {})
{
    QStringList values;
    for (const QVariant &argument : arguments)
        values << scriptValue(argument);
    // Worked example: scriptCall("exec", {"bold", QVariant()}) gives vvEditor.exec("bold",null).
    return QLatin1String("vvEditor.") + QLatin1String(function) + QLatin1Char('(')
           + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The page moves only where the control sends it: a dropped file or a
// followed link must not replace the document being edited.
class EditorPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    void expectNavigation() { m_expected = true; }

protected:
    // Subframe navigation is not restricted. In the main frame std::exchange returns the flag and
    // clears it, so exactly one navigation is accepted per expectNavigation and any later link or
    // dropped file is refused.
    bool acceptNavigationRequest(const QUrl &, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        return std::exchange(m_expected, false);
    }

private:
    bool m_expected = false;
};

} // namespace

// kind chooses how ExecCommand carries out the command; action is used only by PageAction entries.
struct DHTMLEdit::Command
{
    enum Kind { Edit, PageAction, Value, Find, Link, Image };
    int id;
    Kind kind;
    // The page's command name, also the key of its state.
    const char *name;
    QWebEnginePage::WebAction action = QWebEnginePage::NoWebAction;
};

const DHTMLEdit::Command *DHTMLEdit::findCommand(int id)
{
    using C = Command;
    // A linear scan by id. GetFontName and SetFontName share the page name "fontName" (as do the
    // font size pair), so QueryStatus reads the same state key for both.
    static const Command commands[] = {
        {DhtmlCommand::Bold, C::Edit, "bold"},
        {DhtmlCommand::Copy, C::PageAction, "copy", QWebEnginePage::Copy},
        {DhtmlCommand::Cut, C::PageAction, "cut", QWebEnginePage::Cut},
        {DhtmlCommand::Delete, C::Edit, "delete"},
        {DhtmlCommand::FindText, C::Find, "find"},
        {DhtmlCommand::GetFontName, C::Value, "fontName"},
        {DhtmlCommand::GetFontSize, C::Value, "fontSize"},
        {DhtmlCommand::Hyperlink, C::Link, "createLink"},
        {DhtmlCommand::Image, C::Image, "insertImage"},
        {DhtmlCommand::Indent, C::Edit, "indent"},
        {DhtmlCommand::Italic, C::Edit, "italic"},
        {DhtmlCommand::JustifyCenter, C::Edit, "justifyCenter"},
        {DhtmlCommand::JustifyLeft, C::Edit, "justifyLeft"},
        {DhtmlCommand::JustifyRight, C::Edit, "justifyRight"},
        {DhtmlCommand::OrderedList, C::Edit, "insertOrderedList"},
        {DhtmlCommand::Outdent, C::Edit, "outdent"},
        {DhtmlCommand::Paste, C::PageAction, "paste", QWebEnginePage::Paste},
        {DhtmlCommand::Redo, C::PageAction, "redo", QWebEnginePage::Redo},
        {DhtmlCommand::SelectAll, C::PageAction, "selectAll", QWebEnginePage::SelectAll},
        {DhtmlCommand::SetFontName, C::Edit, "fontName"},
        {DhtmlCommand::SetFontSize, C::Edit, "fontSize"},
        {DhtmlCommand::SetForeColor, C::Edit, "foreColor"},
        {DhtmlCommand::Underline, C::Edit, "underline"},
        {DhtmlCommand::Undo, C::PageAction, "undo", QWebEnginePage::Undo},
        {DhtmlCommand::UnorderedList, C::Edit, "insertUnorderedList"},
    };
    for (const Command &command : commands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

DHTMLEdit::DHTMLEdit(QWidget *parent)
    : QWidget(parent)
    , m_view(new QWebEngineView(this))
    , m_channel(new QWebChannel(this))
    , m_bridge(new HtmlPageBridge(this))
{
    ControlType::set(this, QStringLiteral("DHTMLEdit"));
    initHtmlEditResources();
    auto *page = new EditorPage(m_view);
    m_view->setPage(page);
    QWebEngineSettings *settings = page->settings();
    // JavascriptEnabled governs only the page's main world, so the document's own scripts stay off
    // while editor.js, running in ApplicationWorld, still runs.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    m_channel->registerObject(QStringLiteral("host"), m_bridge);
    // The bridge is reachable only from ApplicationWorld, the world the editor script is injected
    // into.
    page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    // qwebchannel.js comes first in the same source so its definitions exist when editor.js runs.
    m_editorScript = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
                     + readResource(QStringLiteral(":/htmledit/editor.js"));

    connect(m_bridge, &HtmlPageBridge::ready, this, &DHTMLEdit::onDocumentReady);
    connect(m_bridge, &HtmlPageBridge::reported, this, [this](const QVariantMap &state) {
        applyState(state);
        Q_EMIT DisplayChanged();
    });
    connect(m_bridge, &HtmlPageBridge::mousePressed, this, &DHTMLEdit::onmousedown);
    // Only a load by address sets m_loadingUrl, so only a failure of that address ends the wait
    // here.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // A file that failed to load never reports ready.
        if (m_loading && info.status() == QWebEngineLoadingInfo::LoadFailedStatus
            && info.url() == m_loadingUrl) {
            m_loading = false;
            finishWaiting();
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // The control always holds a document: an empty one is loaded at once.
    NewDocument();
}

DHTMLEdit::~DHTMLEdit()
{
    // The page answers its pending calls as it goes: let it go while this
    // control is still whole, and have those answers ignored.
    ++m_generation;
    delete m_view;
}

bool DHTMLEdit::Busy() const
{
    // True while a document loads or any call into the page still awaits its answer.
    return m_loading || m_pendingCalls > 0;
}

void DHTMLEdit::startLoading()
{
    // Incremented first, so answers to calls sent into the previous document are ignored and the
    // pending count can restart at zero.
    ++m_generation;
    m_pendingCalls = 0;
    m_loading = true;
    m_dirty = false;
    m_states.clear();
    m_html.clear();
    m_text.clear();
    m_loadingUrl.clear();
    // The page's script learns which load it belongs to, so reports of a
    // document already replaced are told apart.
    QWebEngineScriptCollection &scripts = m_view->page()->scripts();
    // The previous injection is removed so each load runs a single copy of the script, carrying
    // the current generation.
    for (const QWebEngineScript &old : scripts.find(QStringLiteral("vvEditor")))
        scripts.remove(old);
    QWebEngineScript editor;
    editor.setName(QStringLiteral("vvEditor"));
    editor.setWorldId(QWebEngineScript::ApplicationWorld);
    editor.setInjectionPoint(QWebEngineScript::DocumentReady);
    editor.setRunsOnSubFrames(false);
    editor.setSourceCode(QStringLiteral("var vvGeneration = %1;\n").arg(m_generation)
                         + m_editorScript);
    scripts.insert(editor);
    // Must come before setHtml or load, since both navigate the main frame.
    static_cast<EditorPage *>(m_view->page())->expectNavigation();
}

void DHTMLEdit::loadSource(const QString &html, const QString &baseFolder)
{
    startLoading();
    // The trailing slash makes relative addresses resolve inside the folder; no folder gives
    // about:blank.
    const QUrl base = baseFolder.isEmpty() ? QUrl(QStringLiteral("about:blank"))
                                           : QUrl::fromLocalFile(baseFolder + QLatin1Char('/'));
    const QByteArray utf8 = html.toUtf8();
    if (utf8.size() <= DirectLoadLimit) {
        m_workFile.reset();
        m_view->setHtml(html, base);
        return;
    }
    // setHtml takes at most 2 MB; a longer text goes through a file. The byte
    // order mark makes the page read it as UTF-8 whatever its meta tags say.
    const QString temp = AppPaths::inProgramFolder(QStringLiteral("Temp"));
    QDir().mkpath(temp);
    m_workFile = std::make_unique<QTemporaryFile>(temp + QStringLiteral("/DHTMLEdit-XXXXXX.htm"));
    // Any failed step falls back to an empty document, so loading still ends with a ready report.
    if (!m_workFile->open() || m_workFile->write("\xEF\xBB\xBF") != 3
        || m_workFile->write(utf8) != utf8.size() || !m_workFile->flush()) {
        m_workFile.reset();
        m_view->setHtml(QString(), base);
        return;
    }
    // m_workFile is kept until the next load, because the page reads the file while loading.
    m_loadingUrl = QUrl::fromLocalFile(m_workFile->fileName());
    m_view->load(m_loadingUrl);
}

bool DHTMLEdit::isCurrent(const QVariantMap &state) const
{
    return state.value(QStringLiteral("generation")).toInt() == m_generation;
}

void DHTMLEdit::onDocumentReady(const QVariantMap &state)
{
    if (!isCurrent(state))
        return;
    m_loading = false;
    // Serials restart with each document, so the last one is reset before the first state is
    // applied.
    m_lastSerial = 0;
    m_readCharset = state.value(QStringLiteral("characterSet")).toString();
    // A file read from disk is decoded with the character set the page itself used, so m_source
    // and the page agree on the text.
    if (!m_sourceBytes.isEmpty())
        m_source = HtmlDocumentFile::decode(m_sourceBytes, m_readCharset);
    applyState(state);
    finishWaiting();
    Q_EMIT DocumentComplete();
}

void DHTMLEdit::applyState(const QVariantMap &state)
{
    const qint64 serial = state.value(QStringLiteral("serial")).toLongLong();
    // An equal serial is accepted; a lower one is an older report arriving late.
    if (!isCurrent(state) || serial < m_lastSerial)
        return;
    m_lastSerial = serial;
    m_dirty = state.value(QStringLiteral("dirty")).toBool();
    const QVariantMap states = state.value(QStringLiteral("states")).toMap();
    m_states.clear();
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        m_states.insert(it.key(), it.value().toInt());
    m_fontName = state.value(QStringLiteral("fontName")).toString();
    m_fontSize = state.value(QStringLiteral("fontSize")).toInt();
    // Not every report carries html and text; without them the last ones are kept.
    if (state.contains(QStringLiteral("html"))) {
        m_html = state.value(QStringLiteral("html")).toString();
        m_text = state.value(QStringLiteral("text")).toString();
    }
    if (state.contains(QStringLiteral("found")))
        m_lastFound = state.value(QStringLiteral("found")).toBool();
}

void DHTMLEdit::runEditorCall(const QString &call)
{
    // Counted before the call is sent; only a current answer takes the count back down.
    ++m_pendingCalls;
    const int generation = m_generation;
    QPointer<DHTMLEdit> self(this);
    m_view->page()->runJavaScript(call, QWebEngineScript::ApplicationWorld,
                                  [self, generation](const QVariant &result) {
                                      // A destroyed control or a newer document discards the
                                      // answer without touching the count, which startLoading has
                                      // already reset.
                                      if (!self || generation != self->m_generation)
                                          return;
                                      --self->m_pendingCalls;
                                      self->applyState(result.toMap());
                                      // The last outstanding answer ends every nested wait.
                                      if (!self->Busy())
                                          self->finishWaiting();
                                      Q_EMIT self->DisplayChanged();
                                  });
}

bool DHTMLEdit::waitUntilReady()
{
    if (!Busy())
        return true;
    // User input is excluded so no new edit starts while waiting. m_waits holds every running
    // loop, since a wait can begin inside another, and finishWaiting quits them all early.
    QEventLoop loop;
    m_waits.append(&loop);
    QTimer::singleShot(m_readTimeout, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_waits.removeOne(&loop);
    // False when m_readTimeout passed with loading or calls still outstanding.
    return !Busy();
}

void DHTMLEdit::finishWaiting()
{
    for (QEventLoop *loop : std::as_const(m_waits))
        loop->quit();
}

DhtmlResult DHTMLEdit::ExecCommand(int id, int option, const QVariant &value, QVariant *result)
{
    const Command *command = findCommand(id);
    if (!command)
        return DhtmlError::NotSupported;
    if (!waitUntilReady())
        return DhtmlError::NotReady;
    // Any option other than DontPromptUser shows the command's dialog where it has one.
    const bool prompt = option != DhtmlOption::DontPromptUser;
    switch (command->kind) {
    case Command::Edit: {
        // Font size goes as a number, any other valid value as text, and no value as null.
        const QVariant argument = id == DhtmlCommand::SetFontSize ? QVariant(value.toInt())
                                  : value.isValid()               ? QVariant(value.toString())
                                                                  : QVariant();
        runEditorCall(scriptCall("exec", {QString::fromLatin1(command->name), argument}));
        return DhtmlError::Ok;
    }
    case Command::PageAction:
        // The web action works on the page directly, so a snapshot call follows to bring back the
        // new state.
        m_view->page()->triggerAction(command->action);
        runEditorCall(scriptCall("snapshot"));
        return DhtmlError::Ok;
    case Command::Value:
        // Answered from the last reported state, without calling into the page.
        if (result)
            *result = id == DhtmlCommand::GetFontName ? QVariant(m_fontName) : QVariant(m_fontSize);
        return DhtmlError::Ok;
    case Command::Find:
        if (!prompt)
            return findText(value.toString()) ? DhtmlError::Ok : DhtmlError::Cancelled;
        HtmlFindDialog([this](const QString &text) { return findText(text); }, this).exec();
        return DhtmlError::Ok;
    case Command::Link: {
        QString address = value.toString();
        if (prompt) {
            HtmlLinkDialog dialog(this);
            if (dialog.exec() != QDialog::Accepted || dialog.address().isEmpty())
                return DhtmlError::Cancelled;
            address = dialog.address();
        }
        runEditorCall(scriptCall("exec", {QStringLiteral("createLink"), address}));
        return DhtmlError::Ok;
    }
    case Command::Image: {
        // Without a prompt, value is the picture's source and the tag is pasted at the selection.
        if (!prompt)
            return pasteHTML(
                PictureTag::build(value.toString(), QString(), QStringLiteral("Not Set")));
        frmInsertPicture dialog(this);
        dialog.setEditControl(this);
        dialog.exec();
        return DhtmlError::Ok;
    }
    }
    return DhtmlError::NotSupported;
}

bool DHTMLEdit::findText(const QString &text)
{
    // Empty text finds nothing and sends no call.
    if (text.isEmpty())
        return false;
    // Cleared first, so a timed-out search reports not found rather than an earlier result.
    m_lastFound = false;
    runEditorCall(scriptCall("find", {text}));
    return waitUntilReady() && m_lastFound;
}

int DHTMLEdit::QueryStatus(int id, DhtmlResult *error)
{
    if (error)
        *error = DhtmlError::Ok;
    const Command *command = findCommand(id);
    if (!command)
        return DhtmlState::NotSupported;
    if (!waitUntilReady()) {
        if (error)
            *error = DhtmlError::NotReady;
        return DhtmlState::NotSupported;
    }
    // A command the page has not reported a state for reads as NotSupported.
    return m_states.value(QString::fromLatin1(command->name), DhtmlState::NotSupported);
}

DhtmlResult DHTMLEdit::LoadDocument(const QString &requestedPath, bool promptUser)
{
    QString path = requestedPath;
    if (path.isEmpty() && promptUser) {
        path =
            UserDialogs::openFileName(this, QStringLiteral("Open"), QDir::currentPath(),
                                      QStringLiteral("HTML Files (*.htm;*.html);;All Files (*)"));
        if (path.isEmpty())
            return DhtmlError::Cancelled;
    }
    // Every check runs before any member changes, so a rejected file leaves the current document
    // loaded.
    if (const DhtmlResult error = HtmlDocumentFile::checkReadable(path))
        return error;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DhtmlError::AccessDenied;
    const QByteArray bytes = file.readAll();
    if (const DhtmlResult error = HtmlDocumentFile::checkContent(bytes))
        return error;

    m_path = QFileInfo(path).absoluteFilePath();
    // The raw bytes are kept for saving an unedited document unchanged and for decoding once the
    // page reports its character set.
    m_sourceBytes = bytes;
    m_source.clear();
    m_workFile.reset();
    // By address, so the document's relative pictures and links resolve.
    startLoading();
    // Set after startLoading, which clears it, so a failed load of this address ends the wait.
    m_loadingUrl = QUrl::fromLocalFile(m_path);
    m_view->load(m_loadingUrl);
    return DhtmlError::Ok;
}

DhtmlResult DHTMLEdit::setDocumentHTML(const QString &html)
{
    // Text given directly has no bytes, so onDocumentReady keeps m_source as given and saving
    // encodes it.
    m_sourceBytes.clear();
    m_source = html;
    // Relative addresses keep resolving against the folder of the last loaded or saved file.
    loadSource(html, m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath());
    return DhtmlError::Ok;
}

void DHTMLEdit::NewDocument()
{
    m_path.clear();
    m_sourceBytes.clear();
    m_source = HtmlDocumentFile::newDocumentSource();
    loadSource(m_source, QString());
}

QString DHTMLEdit::saveCharset() const
{
    // The charset declared in the text being saved wins if QStringEncoder knows it; otherwise the
    // one the page read with, and UTF-8 when there is neither.
    const QString declared = HtmlDocumentFile::declaredCharset(m_dirty ? m_html : m_source);
    if (!declared.isEmpty() && QStringEncoder(declared.toLatin1().constData()).isValid())
        return declared;
    return m_readCharset.isEmpty() ? QStringLiteral("UTF-8") : m_readCharset;
}

DhtmlResult DHTMLEdit::SaveDocument(const QString &requestedPath, bool promptUser)
{
    QString path = requestedPath;
    if (path.isEmpty() && promptUser) {
        path = UserDialogs::saveFileName(this, QStringLiteral("Save As"), QDir::currentPath(),
                                         QStringLiteral("HTML Files (*.htm;*.html)"));
        if (path.isEmpty())
            return DhtmlError::Cancelled;
    }
    if (path.isEmpty())
        return DhtmlError::InvalidArgument;
    // Waiting lets m_dirty and m_html reflect every edit already sent.
    if (!waitUntilReady())
        return DhtmlError::NotReady;

    const bool edited = m_dirty;
    const QString text = edited ? m_html : m_source;
    // An unedited document read from a file is written back as its original bytes.
    const QByteArray bytes = !edited && !m_sourceBytes.isEmpty()
                                 ? m_sourceBytes
                                 : HtmlDocumentFile::encode(text, saveCharset());
    if (const DhtmlResult error = HtmlDocumentFile::write(path, bytes))
        return error;
    m_path = QFileInfo(path).absoluteFilePath();
    // The written bytes become the source, so a later unedited save repeats them exactly.
    m_sourceBytes = bytes;
    m_source = text;
    m_dirty = false;
    // The page clears its own dirty flag as well; m_dirty is already false here until its report
    // arrives.
    runEditorCall(scriptCall("markSaved"));
    return DhtmlError::Ok;
}

bool DHTMLEdit::IsDirty()
{
    // A timeout is ignored: the last known flag is returned.
    waitUntilReady();
    return m_dirty;
}

std::optional<QString> DHTMLEdit::DocumentHTML()
{
    if (!waitUntilReady())
        return std::nullopt;
    // An unedited document gives its source text rather than the page's serialization.
    return m_dirty ? m_html : m_source;
}

std::optional<QString> DHTMLEdit::bodyText()
{
    if (!waitUntilReady())
        return std::nullopt;
    return m_text;
}

DhtmlResult DHTMLEdit::setBodyText(const QString &text)
{
    if (!waitUntilReady())
        return DhtmlError::NotReady;
    runEditorCall(scriptCall("setBodyText", {text}));
    return DhtmlError::Ok;
}

DhtmlResult DHTMLEdit::pasteHTML(const QString &html)
{
    if (!waitUntilReady())
        return DhtmlError::NotReady;
    runEditorCall(scriptCall("pasteHTML", {html}));
    return DhtmlError::Ok;
}

DhtmlResult DHTMLEdit::insertText(const QString &text)
{
    if (!waitUntilReady())
        return DhtmlError::NotReady;
    runEditorCall(scriptCall("insertText", {text}));
    return DhtmlError::Ok;
}

DhtmlResult DHTMLEdit::collapseToStart()
{
    if (!waitUntilReady())
        return DhtmlError::NotReady;
    runEditorCall(scriptCall("collapseToStart"));
    return DhtmlError::Ok;
}

std::optional<QStringList> DHTMLEdit::bodyTextNodes()
{
    if (!waitUntilReady())
        return std::nullopt;
    // Uses its own loop instead of runEditorCall, so the call is not counted in m_pendingCalls and
    // its answer is not applied as state.
    std::optional<QStringList> texts;
    QEventLoop loop;
    // texts lives in this frame; once loop is destroyed waiting becomes null, so an answer
    // arriving after the timeout returns without writing to it. Nothing is returned on timeout.
    QPointer<QEventLoop> waiting(&loop);
    m_view->page()->runJavaScript(scriptCall("bodyTextNodes"), QWebEngineScript::ApplicationWorld,
                                  [&texts, waiting](const QVariant &result) {
                                      if (!waiting)
                                          return;
                                      texts = result.toStringList();
                                      waiting->quit();
                                  });
    QTimer::singleShot(m_readTimeout, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return texts;
}

DhtmlResult DHTMLEdit::setBodyTextNodes(const QStringList &texts)
{
    if (!waitUntilReady())
        return DhtmlError::NotReady;
    // The list reaches the page as a JSON array of strings.
    runEditorCall(scriptCall("setBodyTextNodes", {texts}));
    return DhtmlError::Ok;
}
