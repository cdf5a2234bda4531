#pragma once

#include "HtmlEditControl.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

class HtmlPageBridge;
class QEventLoop;
class QTemporaryFile;
class QWebChannel;
class QWebEngineView;

// The HTML editing control: a web view on an editable page. The page's own
// scripts stay off; ours run in an isolated world and report the document's
// state over a web channel, so reads are served from that copy. While a load
// or a command is under way the control is Busy, and a read waits for the
// page a bounded time on a local event loop before it fails with NotReady.
//
// An unedited document gives back its source text (and saves byte for byte);
// an edited one is the doctype and the serialised document, written in the
// charset the document declares (else the one it was read in).
class DHTMLEdit : public QWidget, public HtmlEditControl
{
    Q_OBJECT

public:
    explicit DHTMLEdit(QWidget *parent = nullptr);
    ~DHTMLEdit() override;

    DhtmlResult ExecCommand(int command, int option = DhtmlOption::Default,
                            const QVariant &value = {}, QVariant *result = nullptr) override;
    int QueryStatus(int command, DhtmlResult *error = nullptr) override;

    DhtmlResult LoadDocument(const QString &path, bool promptUser = false) override;
    DhtmlResult SaveDocument(const QString &path, bool promptUser = false) override;
    void NewDocument() override;
    QString CurrentDocumentPath() const override { return m_path; }
    bool Busy() const override;
    bool IsDirty() override;

    std::optional<QString> DocumentHTML() override;
    DhtmlResult setDocumentHTML(const QString &html) override;

    std::optional<QString> bodyText() override;
    DhtmlResult setBodyText(const QString &text) override;
    DhtmlResult pasteHTML(const QString &html) override;
    DhtmlResult insertText(const QString &text) override;
    DhtmlResult collapseToStart() override;
    std::optional<QStringList> bodyTextNodes() override;
    DhtmlResult setBodyTextNodes(const QStringList &texts) override;

    // How long a read waits for the page (10 seconds unless set).
    void setReadTimeout(int milliseconds) { m_readTimeout = milliseconds; }
    // Documents longer than this go to the page through a work file.
    static constexpr qsizetype DirectLoadLimit = 1500 * 1024;

Q_SIGNALS:
    void DocumentComplete();
    void DisplayChanged();
    void onmousedown();

private:
    struct Command;
    static const Command *findCommand(int id);

    void startLoading();
    void loadSource(const QString &html, const QString &baseFolder);
    bool waitUntilReady();
    // Runs our script call on the page; the control is Busy until it answers.
    void runEditorCall(const QString &call);
    void applyState(const QVariantMap &state);
    bool isCurrent(const QVariantMap &state) const;
    void onDocumentReady(const QVariantMap &state);
    void finishWaiting();
    QString saveCharset() const;
    bool findText(const QString &text);

    QWebEngineView *m_view = nullptr;
    // qwebchannel.js and our editor.js, injected into every document.
    QString m_editorScript;
    // The file being loaded, to notice when its load fails.
    QUrl m_loadingUrl;
    QWebChannel *m_channel = nullptr;
    HtmlPageBridge *m_bridge = nullptr;
    int m_readTimeout = 10000;
    bool m_loading = false;
    int m_pendingCalls = 0;
    // Answers of calls made for an earlier document are ignored.
    int m_generation = 0;
    qint64 m_lastSerial = 0;
    QList<QEventLoop *> m_waits;
    std::unique_ptr<QTemporaryFile> m_workFile;

    QString m_path;
    // The document as read or last saved: its bytes (for a file) and text.
    QByteArray m_sourceBytes;
    QString m_source;
    QString m_readCharset;
    // The page's copy: serialised document, body text, states.
    QString m_html;
    QString m_text;
    bool m_dirty = false;
    QHash<QString, int> m_states;
    QString m_fontName;
    int m_fontSize = 0;
    bool m_lastFound = false;
};
