/*
 * A fixed-size dialog that collects a picture source, alternate text and alignment. On OK it
 * pastes the tag from PictureTag::build into the attached HTML editing control and closes. Browse
 * fills the source with a file URL chosen through UserDialogs. If setEditControl was never called,
 * OK still closes the dialog but pastes nothing. Esc is swallowed, so only the buttons and the
 * close box end the dialog.
 */
#include "frmInsertPicture.h"

#include "HtmlEditControl.h"
#include "PictureTag.h"
#include "UserDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

frmInsertPicture::frmInsertPicture(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInsertPicture"));
    setWindowTitle(QStringLiteral("Insert Picture"));

    Label2 = new QLabel(QStringLiteral("Please enter the full picture source URL and click OK.\n"
                                       "For example: http://www.example.com/images/logo.gif"),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));

    const QString captions[3] = {QStringLiteral("Picture Source:"),
                                 QStringLiteral("Alternate Text:"), QStringLiteral("Alignment:")};
    // The three captions share the Label1 array by row, and each gets an object name with its
    // index: Alignment is Label1_2.
    for (int index = 0; index < 3; ++index) {
        Label1[index] = new QLabel(captions[index], this);
        Label1[index]->setObjectName(QStringLiteral("Label1_%1").arg(index));
    }
    txtSource = new QLineEdit(QStringLiteral("http://"), this);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    txtSource->setMinimumWidth(300);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    connect(cmdBrowse, &QPushButton::clicked, this, &frmInsertPicture::cmdBrowse_Click);
    txtAltText = new QLineEdit(this);
    txtAltText->setObjectName(QStringLiteral("txtAltText"));
    cbodAlign = new QComboBox(this);
    cbodAlign->setObjectName(QStringLiteral("cbodAlign"));
    cbodAlign->addItems(PictureTag::alignments());
    // DefaultAlignment is an index into the alignments list, so the two must stay in step. Its
    // value 5 selects Baseline.
    cbodAlign->setCurrentIndex(PictureTag::DefaultAlignment);
    Label1[0]->setBuddy(txtSource);
    Label1[1]->setBuddy(txtAltText);
    Label1[2]->setBuddy(cbodAlign);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Neither button answers Enter or Esc.
    for (QPushButton *button : {cmdBrowse, cmdOK, cmdCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertPicture::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1[0], 0, 0);
    fields->addWidget(txtSource, 0, 1);
    fields->addWidget(cmdBrowse, 0, 2);
    fields->addWidget(Label1[1], 1, 0);
    // The alternate text spans both the text-field column and the Browse column. The alignment box
    // takes only the middle column.
    fields->addWidget(txtAltText, 1, 1, 1, 2);
    fields->addWidget(Label1[2], 2, 0);
    fields->addWidget(cbodAlign, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, in line with the fixed-size window
    // hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The dialog is centred on the primary screen's available area. With no primary screen, it
    // stays where Qt places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmInsertPicture::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the dialog; only its buttons and close box do.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void frmInsertPicture::cmdBrowse_Click()
{
    // The file dialog opens in the process's current directory each time, not in the folder chosen
    // last.
    const QString path = UserDialogs::openFileName(
        this, QStringLiteral("Picture Source"), QDir::currentPath(),
        QStringLiteral("Pictures (*.gif *.jpg *.jpeg *.png *.bmp);;All Files (*)"));
    if (!path.isEmpty())
        txtSource->setText(QUrl::fromLocalFile(path).toString());
}

void frmInsertPicture::cmdOK_Click()
{
    // A control that cannot take the tag is no reason to keep the dialog open.
    if (m_editControl)
        m_editControl->pasteHTML(
            PictureTag::build(txtSource->text(), txtAltText->text(), cbodAlign->currentText()));
    // The dialog is accepted whether or not a tag was pasted, so the caller's exec() reports
    // Accepted either way.
    accept();
}
