/*
 * Records every request the draft controller makes of the HTML editing control, and answers with
 * values a test sets in its public fields. ExecCommand appends to calls, fills result from values
 * and returns execResult. QueryStatus answers from states. Load, save and insert each log their
 * arguments and return their own configured result. The remaining queries return fixed answers:
 * not busy, not dirty, and empty HTML and text.
 */
#pragma once

#include "ControlType.h"
#include "HtmlEditControl.h"

#include <QHash>
#include <QList>
#include <QWidget>

// Stands in for the HTML editing control: records what the controller asks
// of it and answers with the states and results a test sets.
class FakeHtmlControl : public QWidget, public HtmlEditControl
{
public:
    struct Call
    {
        int command;
        int option;
        QVariant value;
        bool operator==(const Call &other) const = default;
    };

    // Tags the widget with the editor's control type, so code that checks that tag accepts this
    // widget.
    FakeHtmlControl() { ControlType::set(this, QStringLiteral("DHTMLEdit")); }

    DhtmlResult ExecCommand(int command, int option, const QVariant &value,
                            QVariant *result) override
    {
        calls.append({command, option, value});
        // result may be null; when given, it gets the value set for this command, or an empty
        // QVariant if none was set.
        if (result)
            *result = values.value(command);
        return execResult;
    }
    int QueryStatus(int command, DhtmlResult *error) override
    {
        if (error)
            *error = statusError;
        // Commands without an entry in states report NotSupported.
        return states.value(command, DhtmlState::NotSupported);
    }
    DhtmlResult LoadDocument(const QString &path, bool promptUser) override
    {
        loads.append({path, promptUser});
        return loadResult;
    }
    DhtmlResult SaveDocument(const QString &path, bool promptUser) override
    {
        saves.append({path, promptUser});
        return saveResult;
    }
    void NewDocument() override { ++newDocuments; }
    QString CurrentDocumentPath() const override { return currentPath; }
    bool Busy() const override { return false; }
    bool IsDirty() override { return false; }
    std::optional<QString> DocumentHTML() override { return QString(); }
    DhtmlResult setDocumentHTML(const QString &) override { return DhtmlError::Ok; }
    std::optional<QString> bodyText() override { return QString(); }
    DhtmlResult setBodyText(const QString &) override { return DhtmlError::Ok; }
    DhtmlResult pasteHTML(const QString &html) override
    {
        pasted.append(html);
        return DhtmlError::Ok;
    }
    DhtmlResult insertText(const QString &text) override
    {
        inserted.append(text);
        return insertResult;
    }
    DhtmlResult collapseToStart() override
    {
        ++collapses;
        return DhtmlError::Ok;
    }
    std::optional<QStringList> bodyTextNodes() override { return textNodes; }
    DhtmlResult setBodyTextNodes(const QStringList &texts) override
    {
        // The given texts replace the stored ones, so a later bodyTextNodes call returns them.
        textNodes = texts;
        return DhtmlError::Ok;
    }

    QList<Call> calls;
    QHash<int, int> states;
    QHash<int, QVariant> values;
    DhtmlResult statusError = DhtmlError::Ok;
    DhtmlResult execResult = DhtmlError::Ok;
    DhtmlResult loadResult = DhtmlError::Ok;
    DhtmlResult saveResult = DhtmlError::Ok;
    DhtmlResult insertResult = DhtmlError::Ok;
    QList<QPair<QString, bool>> loads;
    QList<QPair<QString, bool>> saves;
    QString currentPath;
    int newDocuments = 0;
    int collapses = 0;
    QStringList pasted;
    QStringList inserted;
    QStringList textNodes;
};
