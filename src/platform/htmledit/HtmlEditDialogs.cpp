/*
 * Builds the editors' Find and Hyperlink dialogs: fixed-size windows with one labelled field over
 * a row of named buttons. The Find dialog calls the caller's search function on each Find Next and
 * stays open, telling the user when nothing matched. The Hyperlink dialog closes through OK or
 * Cancel and hands back the trimmed URL.
 */
#include "HtmlEditDialogs.h"

#include "UserDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// CustomizeWindowHint limits the frame to the title and close button named here. The fixed-size
// hint applies on Windows.
constexpr Qt::WindowFlags DialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
                                        | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowCloseButtonHint;

// Making the field the label's buddy lets the caption's & mnemonic move focus to the field.
QLineEdit *labelledField(QFormLayout *form, const QString &caption, const char *name,
                         QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    // Each widget gets the given object name so it can be found by that name, e.g. with findChild.
    field->setObjectName(QLatin1String(name));
    field->setMinimumWidth(280);
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    form->addRow(label, field);
    return field;
}

QPushButton *addButton(QDialogButtonBox *box, const QString &caption, const char *name,
                       QDialogButtonBox::ButtonRole role)
{
    // The role decides the button's place in the box and which signal the box emits for it.
    QPushButton *button = box->addButton(caption, role);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

HtmlFindDialog::HtmlFindDialog(std::function<bool(const QString &)> find, QWidget *parent)
    : QDialog(parent, DialogFlags)
    , m_find(std::move(find))
{
    setObjectName(QStringLiteral("HtmlFindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    auto *form = new QFormLayout;
    txtFind = labelledField(form, QStringLiteral("Fi&nd what:"), "txtFind", this);
    auto *buttons = new QDialogButtonBox(this);
    // ActionRole makes the box emit neither accepted nor rejected, so searching never closes the
    // dialog; the click is connected on its own.
    cmdFindNext = addButton(buttons, QStringLiteral("&Find Next"), "cmdFindNext",
                            QDialogButtonBox::ActionRole);
    // Being default, Enter runs Find Next.
    cmdFindNext->setDefault(true);
    cmdClose =
        addButton(buttons, QStringLiteral("Close"), "cmdClose", QDialogButtonBox::RejectRole);
    connect(cmdFindNext, &QPushButton::clicked, this, &HtmlFindDialog::cmdFindNext_Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Locks the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void HtmlFindDialog::cmdFindNext_Click()
{
    const QString text = txtFind->text();
    // An empty field does nothing, and a match (the function returns true) shows nothing more.
    if (text.isEmpty() || m_find(text))
        return;
    UserDialogs::message(this, QMessageBox::Information, windowTitle(),
                         QStringLiteral("The text \"%1\" was not found.").arg(text));
}

HtmlLinkDialog::HtmlLinkDialog(QWidget *parent)
    : QDialog(parent, DialogFlags)
{
    setObjectName(QStringLiteral("HtmlLinkDialog"));
    setWindowTitle(QStringLiteral("Hyperlink"));
    auto *form = new QFormLayout;
    txtURL = labelledField(form, QStringLiteral("&URL:"), "txtURL", this);
    txtURL->setText(QStringLiteral("http://"));
    auto *buttons = new QDialogButtonBox(this);
    cmdOK = addButton(buttons, QStringLiteral("OK"), "cmdOK", QDialogButtonBox::AcceptRole);
    cmdOK->setDefault(true);
    cmdCancel =
        addButton(buttons, QStringLiteral("Cancel"), "cmdCancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString HtmlLinkDialog::address() const
{
    return txtURL->text().trimmed();
}
