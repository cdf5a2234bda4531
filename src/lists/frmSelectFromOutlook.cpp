/*
 * Builds a three-step wizard whose step frames share one grid cell, so only the frame of the
 * current step is visible. The constructor creates the controls, has the clsOutLookIO member fill
 * the folder tree and the mail-item list, and shows step 1. Next checks the shown step through
 * OutlookFolderPicker, records the chosen folder's default item type when it leaves the folder
 * step, and asks the picker for the following step; on the last step the same button saves the
 * location and hides the window. Cancel, Esc and the close box hide it with m_cancelled set, so
 * the owner reads Cancelled and AddressList after exec returns.
 */
#include "frmSelectFromOutlook.h"

#include "ImageLists.h"
#include "LogFiles.h"
#include "OutlookFolderPicker.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using modUtility::WriteErrorLog;
namespace Picker = OutlookFolderPicker;

namespace {

// Serves both as the last step's caption and as the tag that cmdNext_Click compares to decide
// whether Next saves or advances.
const QString kFinish = QStringLiteral("Finish");
const QString kNextCaption = QStringLiteral("&Next >");

// Twips of the layout at 15 to the pixel.
constexpr int pixels(int twips)
{
    // Integer division truncates, e.g. 5292 twips give 352 pixels.
    return twips / 15;
}

QLabel *wrappedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

frmSelectFromOutlook::frmSelectFromOutlook(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The hourglass covers the filling of the folder tree below and is put back at the end of the
    // constructor.
    ScreenPointer::setHourglass();
    setObjectName(QStringLiteral("frmSelectFromOutlook"));
    setWindowTitle(QStringLiteral("Select a Mailing List From Outlook"));

    // fraStep[i] holds step i + 1; all start hidden, and SetStep shows one at a time.
    for (int i = 0; i < 3; ++i) {
        fraStep[i] = new QFrame(this);
        fraStep[i]->setObjectName(QStringLiteral("fraStep_%1").arg(i + 1));
        fraStep[i]->setFrameShape(QFrame::NoFrame);
        fraStep[i]->setMinimumSize(pixels(5292), pixels(4515));
        fraStep[i]->hide();
    }

    Label1 = wrappedLabel(QStringLiteral("Select a 'Contact' or 'Mail' folder from list below and "
                                         "click the 'Next' button:"),
                          "Label1", fraStep[0]);
    tvwOutLookFolder = new QTreeWidget(fraStep[0]);
    tvwOutLookFolder->setObjectName(QStringLiteral("tvwOutLookFolder"));
    tvwOutLookFolder->setHeaderHidden(true);
    Label1->setBuddy(tvwOutLookFolder);
    // Views take no name from their buddy label.
    tvwOutLookFolder->setAccessibleName(Label1->text());
    auto *step1 = new QVBoxLayout(fraStep[0]);
    step1->setContentsMargins(0, 0, 0, 0);
    step1->addWidget(Label1);
    step1->addWidget(tvwOutLookFolder, 1);

    lblSelectAddrFromMailItem =
        wrappedLabel(QStringLiteral("Please select where you want your email address(es) imported "
                                    "from in Outlook mail:"),
                     "lblSelectAddrFromMailItem", fraStep[1]);
    lvwOutLookMailItem = new QListWidget(fraStep[1]);
    lvwOutLookMailItem->setObjectName(QStringLiteral("lvwOutLookMailItem"));
    lblSelectAddrFromMailItem->setBuddy(lvwOutLookMailItem);
    lvwOutLookMailItem->setAccessibleName(lblSelectAddrFromMailItem->text());
    auto *step2 = new QVBoxLayout(fraStep[1]);
    step2->setContentsMargins(0, 0, 0, 0);
    step2->addWidget(lblSelectAddrFromMailItem);
    step2->addWidget(lvwOutLookMailItem, 1);

    lblFinish = wrappedLabel(QStringLiteral("That's all the information the wizard needs to create "
                                            "your mailing list."),
                             "lblFinish", fraStep[2]);
    lblOpenMailingListForm =
        wrappedLabel(QStringLiteral("Click the \"\"Finish\"\" button to save you setting."),
                     "lblOpenMailingListForm", fraStep[2]);
    auto *step3 = new QVBoxLayout(fraStep[2]);
    step3->setContentsMargins(0, 0, 0, 0);
    step3->addWidget(lblFinish);
    step3->addSpacing(12);
    step3->addWidget(lblOpenMailingListForm);
    step3->addStretch(1);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdBack = new QPushButton(QStringLiteral("< &Back"), this);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdNext = new QPushButton(kNextCaption, this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });

    auto *frames = new QGridLayout;
    // All three frames sit in cell (0, 0), so the grid sizes to the largest and the hidden ones
    // leave no gap.
    for (QFrame *frame : fraStep)
        frames->addWidget(frame, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pixels(120), pixels(120), pixels(120), pixels(120));
    layout->addLayout(frames, 1);
    layout->addLayout(buttons);
    setTabOrder(tvwOutLookFolder, lvwOutLookMailItem);
    setTabOrder(lvwOutLookMailItem, cmdCancel);
    setTabOrder(cmdCancel, cmdBack);
    setTabOrder(cmdBack, cmdNext);

    // The list and the tree are filled once here; later steps only read the tree's selection and
    // the list's tick states.
    m_oOutLook.InitialiselvwOutLookMailItem(lvwOutLookMailItem);
    m_oOutLook.setFolderImages(ImageLists::OutlookFolderImageList());
    m_oOutLook.CreateFolderTree(tvwOutLookFolder);
    // m_iStep already holds 1, so SetStep hides and shows the same frame; the call sets the
    // buttons and the title.
    SetStep(Picker::FolderStep);

    // At least 5760 by 5490 twips (384 by 366 pixels), or larger when the layout needs it.
    setFixedSize(sizeHint().expandedTo(QSize(pixels(5760), pixels(5490))));
    ScreenPointer::setDefault();
}

// Overridden so that Esc goes through CloseForm and sets m_cancelled before hiding; hiding a
// dialog ends its exec.
void frmSelectFromOutlook::reject()
{
    CloseForm();
}

void frmSelectFromOutlook::closeEvent(QCloseEvent *event)
{
    // The close box only hides the dialog; its owner drops it.
    CloseForm();
    // Ignoring the event keeps Qt from closing the window; CloseForm has already hidden it.
    event->ignore();
}

void frmSelectFromOutlook::cmdNext_Click()
{
    // The tag set by SetStep, not the caption with its "&" shortcut, decides; it reads "Finish"
    // only on the last step.
    if (cmdNext->property("tag").toString().compare(kFinish, Qt::CaseInsensitive) == 0) {
        SaveForm();
        m_cancelled = false;
        hide();
        return;
    }
    NextStep();
}

// step must be 1 to 3, as it indexes fraStep directly. Back is disabled on the folder step, Next
// becomes Finish on the last one, and the title comes from the picker for this step and the
// recorded folder type.
void frmSelectFromOutlook::SetStep(qint16 step)
{
    cmdCancel->setEnabled(true);
    cmdBack->setEnabled(step != Picker::FolderStep);
    const bool last = step == Picker::FinishStep;
    cmdNext->setText(last ? kFinish : kNextCaption);
    cmdNext->setProperty("tag", last ? kFinish : QStringLiteral("Next"));
    setWindowTitle(Picker::Caption(step, m_lFolderType));
    // The frame of the step being left is hidden first; the guard keeps an out-of-range m_iStep
    // from indexing fraStep.
    if (m_iStep >= 1 && m_iStep <= 3)
        fraStep[m_iStep - 1]->hide();
    fraStep[step - 1]->show();
    m_iStep = step;
}

void frmSelectFromOutlook::NextStep()
{
    // On the last step Next does not advance; cmdNext_Click handles Finish before calling this.
    if (m_iStep == Picker::FinishStep || !ValidInputData())
        return;
    // The folder type is read again because ValidInputData keeps its own copy. If Outlook cannot
    // find the folder, the step stays as it is and the error is already logged.
    if (m_iStep == Picker::FolderStep) {
        qint32 kind = 0;
        if (!GetOLSelectedFolderType(kind))
            return;
        m_lFolderType = kind;
    }
    // The following step depends on both the current step and the folder type now recorded.
    SetStep(Picker::NextStep(m_iStep, m_lFolderType));
}

void frmSelectFromOutlook::BackStep()
{
    if (m_iStep != Picker::FolderStep)
        SetStep(Picker::BackStep(m_iStep, m_lFolderType));
}

// Only the folder step and the sources step are checked; any other step passes. A failed check
// shows the picker's message as a warning under the window title.
bool frmSelectFromOutlook::ValidInputData()
{
    std::optional<QString> message;
    if (m_iStep == Picker::FolderStep) {
        qint32 kind = 0;
        // known is false when nothing is selected or Outlook cannot find the folder. CheckFolder
        // then gets an empty kind, and it also learns whether a node is selected and whether the
        // tree is empty.
        const bool known = selectedNode() && GetOLSelectedFolderType(kind);
        message = Picker::CheckFolder(selectedNode() != nullptr,
                                      tvwOutLookFolder->topLevelItemCount() == 0,
                                      known ? std::optional<qint32>(kind) : std::nullopt);
    } else if (m_iStep == Picker::SourcesStep) {
        message = Picker::CheckAddressSources(tickedSources());
    }
    if (!message)
        return true;
    UserDialogs::message(this, QMessageBox::Warning, windowTitle(), *message);
    return false;
}

// Returns false and leaves kind untouched when no node is selected or the folder lookup fails;
// only the failed lookup is logged.
bool frmSelectFromOutlook::GetOLSelectedFolderType(qint32 &kind) const
{
    const QTreeWidgetItem *node = selectedNode();
    if (!node)
        return false;
    const QString entryId = clsOutLookIO::EntryIDOfNode(node);
    const std::optional<OutlookFolder> folder = m_oOutLook.GetSelectFolder(entryId);
    if (!folder) {
        WriteErrorLog(QStringLiteral("GetOLSelectedFolderType error: Outlook cannot find the "
                                     "folder ")
                      + node->text(0));
        return false;
    }
    kind = folder->DefaultItemType();
    return true;
}

// Builds the location from the folder type, the node's text, its entry ID and the ticked sources.
// When BuildLocation gives nothing, m_addressList keeps its earlier value.
void frmSelectFromOutlook::SaveForm()
{
    const QTreeWidgetItem *node = selectedNode();
    if (!node) {
        WriteErrorLog(QStringLiteral("frmSelectFromOutlook_SaveForm: no folder is selected"));
        return;
    }
    if (const std::optional<QString> location = Picker::BuildLocation(
            m_lFolderType, node->text(0), clsOutLookIO::EntryIDOfNode(node), tickedSources()))
        m_addressList = *location;
}

void frmSelectFromOutlook::CloseForm()
{
    m_cancelled = true;
    hide();
}

QTreeWidgetItem *frmSelectFromOutlook::selectedNode() const
{
    // The first selected item, or null when the selection is empty.
    const QList<QTreeWidgetItem *> selected = tvwOutLookFolder->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QStringList frmSelectFromOutlook::tickedSources() const
{
    QStringList ticked;
    // Texts of the checked rows, in list order.
    for (int i = 0; i < lvwOutLookMailItem->count(); ++i) {
        if (lvwOutLookMailItem->item(i)->checkState() == Qt::Checked)
            ticked << lvwOutLookMailItem->item(i)->text();
    }
    return ticked;
}
