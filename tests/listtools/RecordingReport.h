/*
 * Records what a list tool reports, so a test can read it afterwards. Each kind of call is
 * appended in order to its own public list, or kept as the latest value for progress visibility
 * and range. onStatus lets a test react as each status text arrives.
 */
#pragma once

#include "ListToolReport.h"

#include <QStringList>

#include <functional>

// Keeps what a list tool reports, in order, for a test to read.
class RecordingReport final : public ListToolReport
{
public:
    struct Message
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    // Panel 2 goes to panel2; any other panel number, such as 0 or 3, lands in panel1.
    void status(int panel, const QString &text) override
    {
        (panel == 2 ? panel2 : panel1).append(text);
        if (onStatus)
            onStatus(text);
    }
    void simpleStatus(const QString &text) override { simple.append(text); }
    void progressVisible(bool visible) override { progressShown = visible; }
    void progressRange(qint64 maximum) override { progressMaximum = maximum; }
    void progressValue(qint64 value) override { progressValues.append(value); }
    void pointer(Pointer pointer) override { pointers.append(pointer); }
    void message(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        messages.append({icon, title, text});
    }
    void clearOutputList() override { outputList.clear(); }
    void addOutputListEntry(const QString &text) override { outputList.append(text); }

    // An empty text when no message was reported.
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }

    QStringList panel1;
    QStringList panel2;
    QStringList simple;
    bool progressShown = false;
    qint64 progressMaximum = 0;
    QList<qint64> progressValues;
    QList<Pointer> pointers;
    QList<Message> messages;
    QStringList outputList;
    // Called with every status text, so a test can act at a tool's step.
    std::function<void(const QString &)> onStatus;
};
