/*
 * Replaces the campaign editor's body and options parts with objects that record what the editor
 * window calls on them and return values a test sets. FakeCampaignParts installs two maker
 * functions into CampaignEditorParts when it is built. Each window made while it lives gets a new
 * FakeBody and FakeOptions, handed over as unique_ptr, and raw pointers to the latest pair are
 * kept for the test. Both fakes hold the window's CampaignEditorState by reference: SetMode writes
 * the message mode into it and ValidImageSource writes the base href. Destroying FakeCampaignParts
 * resets both makers to empty function objects.
 */
#pragma once

#include "CampaignEditorParts.h"
#include "CampaignEditorState.h"
#include "ControlType.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStringList>

// Stand-ins for the body and the options of the campaign editor: they keep
// what the window hands them and answer what a test sets.
class FakeBody final : public CampaignBody
{
public:
    // The editor is given the object name rtfMsg and tagged through ControlType as a RichTextBox,
    // so the window can find it by name or kind.
    explicit FakeBody(CampaignEditorState &state)
        : m_state(state)
        , m_editor(new QPlainTextEdit)
    {
        m_editor->setObjectName(QStringLiteral("rtfMsg"));
        ControlType::set(m_editor, QStringLiteral("RichTextBox"));
    }
    ~FakeBody() override = default;

    QWidget *widget() override { return m_editor; }
    void AddMenus(QMenuBar *menuBar) override { menuBar->addMenu(QStringLiteral("&Edit")); }
    void FileItemClick(int item) override { calls << QStringLiteral("file %1").arg(item); }
    QMenu *EncodingMenu() override { return nullptr; }
    void SetMode(qint32 mode) override
    {
        m_state.m_iMessageMode = mode;
        calls << QStringLiteral("mode %1").arg(mode);
    }
    // Loading HTML always resets dirty to false, so a test must set dirty again after a load to
    // act as an edited document.
    void LoadHtml(const QString &value) override
    {
        html = value;
        dirty = false;
        calls << QStringLiteral("load html");
    }
    void LoadText(const QString &value) override { m_editor->setPlainText(value); }
    // Returns sourceApplies after logging the call, which lets a test make the body refuse its
    // source.
    bool ApplySource() override
    {
        calls << QStringLiteral("apply source");
        return sourceApplies;
    }
    QString DocumentHTML() override { return html; }
    QString DocumentText() override { return documentText; }
    QString PlainText() override { return m_editor->toPlainText(); }
    bool IsDirty() override { return dirty; }
    // Mode 1 is empty only when both html and documentText are empty. For example, html "" with
    // documentText "x" is not empty. Any other mode checks the editor's plain text.
    bool IsEmpty(qint32 mode) override
    {
        return mode == 1 ? html.isEmpty() && documentText.isEmpty() : PlainText().isEmpty();
    }
    QWidget *Editor(qint32) override { return m_editor; }
    QStringList ToolKeys() const override
    {
        return {QStringLiteral("Open"),  QStringLiteral("Cut"),  QStringLiteral("Copy"),
                QStringLiteral("Paste"), QStringLiteral("Undo"), QStringLiteral("Format")};
    }
    // Logs the key and index, so "Cut" at index 2 is recorded as "Cut 2".
    void ToolButtonClick(const QString &key, int index) override
    {
        calls << key + QLatin1Char(' ') + QString::number(index);
    }

    QString html;
    QString documentText;
    bool dirty = false;
    bool sourceApplies = true; // false: the editor never gets ready
    // Every logged call, in the order the window made it.
    QStringList calls;

private:
    CampaignEditorState &m_state;
    QPlainTextEdit *m_editor;
};

class FakeOptions final : public CampaignOptions
{
public:
    explicit FakeOptions(CampaignEditorState &state)
        : m_state(state)
    {}

    QWidget *AttachmentRow() override { return nullptr; }
    QWidget *BadgeStrip() override { return nullptr; }
    void AddMenus(QMenuBar *menuBar) override { menuBar->addMenu(QStringLiteral("&Tools")); }
    QString AttachmentList() override { return attachments; }
    void PopulateAttachFiles() override { calls << QStringLiteral("attachments"); }
    void UpdateStatusBadges() override { calls << QStringLiteral("badges"); }
    void ClearFilter() override { calls << QStringLiteral("clear filter"); }
    // Copies baseHref into the shared state, so a test sets baseHref before the window asks for
    // it.
    void ValidImageSource() override { m_state.m_sBaseHref = baseHref; }
    void CheckPriority(qint16 priority) override { checkedPriority = priority; }
    void CheckRequestRead(bool checked) override { requestRead = checked; }
    void CheckTracking(bool checked) override { tracking = checked; }
    bool TrackingChecked() override { return tracking; }
    QStringList ToolKeys() const override
    {
        return {QStringLiteral("Check"), QStringLiteral("Attach"), QStringLiteral("Priority"),
                QStringLiteral("EmailTracking")};
    }
    void ToolButtonClick(const QString &key, int index) override
    {
        calls << key + QLatin1Char(' ') + QString::number(index);
    }

    QString attachments;
    QString baseHref;
    qint16 checkedPriority = 0;
    bool requestRead = false;
    bool tracking = false;
    QStringList calls;

private:
    CampaignEditorState &m_state;
};

// Installs the two fakes for every editor window made while it lives, and
// keeps the last of each.
class FakeCampaignParts
{
public:
    // Both lambdas capture this and overwrite body or options on each call, so the pointers always
    // refer to the latest window's parts. They stay valid only while the unique_ptr's owner keeps
    // them.
    FakeCampaignParts()
    {
        CampaignEditorParts::bodyMaker() = [this](frmMail &, CampaignEditorState &state) {
            auto made = std::make_unique<FakeBody>(state);
            body = made.get();
            return std::unique_ptr<CampaignBody>(std::move(made));
        };
        CampaignEditorParts::optionsMaker() = [this](frmMail &, CampaignEditorState &state) {
            auto made = std::make_unique<FakeOptions>(state);
            options = made.get();
            return std::unique_ptr<CampaignOptions>(std::move(made));
        };
    }
    ~FakeCampaignParts()
    {
        CampaignEditorParts::bodyMaker() = {};
        CampaignEditorParts::optionsMaker() = {};
    }
    // Copying is deleted because the installed makers point back at this object, so a copy would
    // not receive the pointers.
    FakeCampaignParts(const FakeCampaignParts &) = delete;
    FakeCampaignParts &operator=(const FakeCampaignParts &) = delete;

    FakeBody *body = nullptr;
    FakeOptions *options = nullptr;
};
