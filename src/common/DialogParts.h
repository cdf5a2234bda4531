#pragma once

#include <QString>
#include <Qt>

#include <initializer_list>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the program's dialogs are built from, so each window names
// its controls and links its labels the same way.
namespace DialogParts {

// The frame of a fixed dialog: a title bar with a close box only.
inline constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
                                                    | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                    | Qt::WindowCloseButtonHint;

// A label for field, linked to it (its mnemonic moves the focus there, and
// screen readers name the field by it).
QLabel *buddyLabel(const QString &text, QWidget *field, QWidget *parent,
                   const char *name = nullptr);

// A label whose text wraps at the width it is given.
QLabel *wrappedLabel(const QString &text, QWidget *parent);

// A row of a form: the widgets side by side from the left edge.
QHBoxLayout *fieldRow(std::initializer_list<QWidget *> widgets);

// A push button with its object name.
QPushButton *button(const QString &caption, const char *name, QWidget *parent);

// The closing row of a dialog: the buttons side by side at the right edge.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

// A row of buttons at the right: the default button first, then the cancel
// button. The caller connects them. Either button, when it has the focus,
// is the one Enter presses.
struct ButtonRow
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QBoxLayout *layout = nullptr;
};
ButtonRow okCancelRow(QWidget *parent, const QString &okCaption = QStringLiteral("OK"),
                      const QString &cancelCaption = QStringLiteral("Cancel"));

} // namespace DialogParts
