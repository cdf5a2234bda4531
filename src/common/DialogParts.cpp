#include "DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace DialogParts {

QLabel *buddyLabel(const QString &text, QWidget *field, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

ButtonRow okCancelRow(QWidget *parent, const QString &okCaption, const QString &cancelCaption)
{
    ButtonRow row;
    row.ok = button(okCaption, "cmdOK", parent);
    row.ok->setDefault(true);
    row.cancel = button(cancelCaption, "cmdCancel", parent);
    auto *layout = new QHBoxLayout;
    layout->addStretch();
    layout->addWidget(row.ok);
    layout->addWidget(row.cancel);
    row.layout = layout;
    return row;
}

} // namespace DialogParts
