#include "DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace DialogParts {

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *pushButton = new QPushButton(caption, parent);
    pushButton->setObjectName(QLatin1String(name));
    return pushButton;
}

QLabel *fieldLabel(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *widget : buttons)
        row->addWidget(widget);
    return row;
}

} // namespace DialogParts
