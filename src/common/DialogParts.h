#pragma once

#include <QString>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Small building blocks shared by the program's dialogs.
namespace DialogParts {

// A push button named for the control it stands for.
QPushButton *button(const QString &caption, const char *name, QWidget *parent);

// The label of a field, linked to it so that a screen reader names the field.
QLabel *fieldLabel(const QString &text, QWidget *field, QWidget *parent);

// The closing row of a dialog: the buttons side by side at the right edge.
QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons);

} // namespace DialogParts
