#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// The kind of editing control a widget stands for ("TextBox", "RichTextBox",
// "DHTMLEdit"), which decides how the editing commands treat it. It is a tag
// its window sets, not the widget's class: one Qt class serves more than one
// kind.
namespace ControlType {

inline void set(QObject *control, const QString &typeName)
{
    control->setProperty("vvControlType", typeName);
}

inline QString of(const QObject *control)
{
    return control ? control->property("vvControlType").toString() : QString();
}

} // namespace ControlType
