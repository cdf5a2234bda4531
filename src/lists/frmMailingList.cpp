/*
 * Builds the window that edits one mailing list: a toolbar, a frame with name, description and
 * file location, an editable grid over MailingListForm's model, and a status bar with a progress
 * bar. The window holds only widgets; MailingListForm keeps the list's state and does the work,
 * and its signals update the widgets, the enabled buttons, the status text, the progress, the
 * found row and the column widths. On first show the window centres itself, runs the form's
 * Form_Load and starts a 300 ms single-shot timer whose timeout opens the list. Column 0 of the
 * model holds row numbers and is kept first; data column n of the form is model column n + 1.
 * ShowModeless creates a self-deleting, non-modal instance.
 */
#include "frmMailingList.h"

#include "MailingListModel.h"
#include "ProgramInfo.h"
#include "UserDialogs.h"
#include "clsCodePage.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kTwipsPerPixel = 15;
// 400 twips at 15 twips a pixel is 26 pixels after integer division, the least width of the number
// column.
constexpr int kNumberColumnWidth = 400 / kTwipsPerPixel;
constexpr int kMinimumColumnWidth = 60;
// The progress bar runs from 0 to 1000 whatever the size of the job; showProgress scales onto this
// range.
constexpr int kProgressSteps = 1000;

// The grid's cell editor: starting an edit, every keystroke and Enter are
// reported, Enter after the edit is committed.
class CellDelegate : public QStyledItemDelegate
{
public:
    // Each callback must be set before the grid starts an edit, since all three are called without
    // a check and an empty std::function throws when called.
    std::function<void(const QModelIndex &)> started;
    std::function<void()> edited;
    std::function<void(const QModelIndex &)> enterPressed;

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // The edited cell is kept on the editor as a persistent index, so the Enter handler
            // and commitEdit can find it even if rows move meanwhile.
            line->setProperty("cell", QVariant::fromValue(QPersistentModelIndex(index)));
            // textEdited fires only for typing, not for text set by code, so only user changes
            // mark the list changed.
            QObject::connect(line, &QLineEdit::textEdited, line, [this] { edited(); });
        }
        started(index);
        return editor;
    }

protected:
    // QStyledItemDelegate filters the events of the editors it creates, so Enter reaches this
    // before the line edit.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The cell is read from the editor before closeEditor hands the editor back to the
                // view.
                const QModelIndex index = editor->property("cell").value<QPersistentModelIndex>();
                Q_EMIT const_cast<CellDelegate *>(this)->commitData(editor);
                Q_EMIT const_cast<CellDelegate *>(this)->closeEditor(editor, NoHint);
                enterPressed(index);
                // Returning true keeps the base handler from treating Enter a second time; editing
                // then moves on through enterPressed.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

frmMailingList::frmMailingList(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_form(new MailingListForm(this))
{
    setObjectName(QStringLiteral("frmMailingList"));
    setWindowTitle(MailingListForm::Caption);

    makeToolbar();
    fraMailingList = makeFrame();
    // The grid is built after m_form exists, since it takes the form's model and connects the
    // form's slots.
    makeGrid();

    staStatus = new QStatusBar(this);
    staStatus->setObjectName(QStringLiteral("staStatus"));
    staStatus->setSizeGripEnabled(false);
    lblStatus = new QLabel(staStatus);
    staStatus->addWidget(lblStatus, 1);
    prgProgress = new QProgressBar(staStatus);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setRange(0, kProgressSteps);
    prgProgress->setValue(0);
    prgProgress->setTextVisible(false);
    prgProgress->setMaximumWidth(200);
    staStatus->addPermanentWidget(prgProgress);

    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    // A single shot 300 ms after start; Form_Load and cmdOpen_Click both use it to open the list
    // later rather than at once.
    tmrStart->setInterval(300);
    tmrStart->setSingleShot(true);
    connect(tmrStart, &QTimer::timeout, this, &frmMailingList::tmrStart_Timer);

    // Hidden line edit used only as the conversion buffer of CovertUnicode.
    txtFont = new QLineEdit(this);
    txtFont->setObjectName(QStringLiteral("txtFont"));
    txtFont->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(Toolbar1);
    layout->addWidget(fraMailingList);
    layout->addWidget(VSfgMailingList, 1);
    layout->addWidget(staStatus);

    connect(m_form, &MailingListForm::stateChanged, this, &frmMailingList::updateState);
    connect(m_form, &MailingListForm::textsChanged, this, &frmMailingList::showTexts);
    connect(m_form, &MailingListForm::statusChanged, lblStatus, &QLabel::setText);
    connect(m_form, &MailingListForm::progressChanged, this, &frmMailingList::showProgress);
    connect(m_form, &MailingListForm::rowFound, this, &frmMailingList::showFoundRow);
    connect(m_form, &MailingListForm::loadFinished, this, &frmMailingList::sizeColumns);

    resize(760, 540);
    setWindowModality(Qt::NonModal);
}

frmMailingList::~frmMailingList() = default;

QGroupBox *frmMailingList::makeFrame()
{
    auto *frame = new QGroupBox(QStringLiteral("Mailing List"), this);
    frame->setObjectName(QStringLiteral("fraMailingList"));

    // Makes one line edit of the frame with the given object name and length limit.
    auto box = [frame](const char *name, int maxLength) {
        auto *edit = new QLineEdit(frame);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(maxLength);
        return edit;
    };
    txtName = box("txtName", 100);
    txtDescription = box("txtDescription", 255);
    txtFileLocation = box("txtFileLocation", 255);
    cmdOpen = new QPushButton(QStringLiteral("..."), frame);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    cmdOpen->setToolTip(QStringLiteral("Choose another list file"));
    cmdOpen->setAutoDefault(false);

    auto *grid = new QGridLayout(frame);
    auto label = [&](const QString &text, QLineEdit *buddy, int row) {
        auto *caption = new QLabel(text, frame);
        // The label's name is "lbl" plus the edit's name from its fourth character: txtName gives
        // lblName.
        caption->setObjectName(QStringLiteral("lbl") + buddy->objectName().mid(3));
        caption->setBuddy(buddy);
        grid->addWidget(caption, row, 0);
    };
    label(QStringLiteral("Name:"), txtName, 0);
    grid->addWidget(txtName, 0, 1, 1, 2);
    label(QStringLiteral("Description"), txtDescription, 1);
    grid->addWidget(txtDescription, 1, 1, 1, 2);
    label(QStringLiteral("File Location:"), txtFileLocation, 2);
    grid->addWidget(txtFileLocation, 2, 1);
    grid->addWidget(cmdOpen, 2, 2);
    grid->setColumnStretch(1, 1);

    // textEdited, not textChanged, so the texts showTexts puts into the boxes are not sent back to
    // the form.
    connect(txtName, &QLineEdit::textEdited, m_form, &MailingListForm::setName);
    connect(txtDescription, &QLineEdit::textEdited, m_form, &MailingListForm::setDescription);
    connect(txtFileLocation, &QLineEdit::textEdited, m_form, &MailingListForm::setFileLocation);
    connect(cmdOpen, &QPushButton::clicked, this, &frmMailingList::cmdOpen_Click);
    return frame;
}

void frmMailingList::makeToolbar()
{
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Button
    {
        const char *caption;
        const char *key;
        const char *toolTip;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"Save", "Save", "Save", QStyle::SP_DialogSaveButton},
        {"Save As", "Save As", "Save As", QStyle::SP_DriveFDIcon},
        {"De-duplicate", "Deduplicate", "De-duplicate email addresses",
         QStyle::SP_DialogResetButton},
        {"Find", "Find", "Find a record", QStyle::SP_FileDialogContentsView},
        {"Find Next", "Findnext", "", QStyle::SP_ArrowForward},
        {"Close", "Close", "Close", QStyle::SP_DialogCloseButton},
    };
    for (const Button &button : buttons) {
        QAction *action = Toolbar1->addAction(style()->standardIcon(button.icon),
                                              QString::fromLatin1(button.caption));
        const QString key = QString::fromLatin1(button.key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromLatin1(button.toolTip));
        // The action's key is captured by value and dispatched by text in Toolbar1_ButtonClick.
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
}

void frmMailingList::makeGrid()
{
    VSfgMailingList = new QTableView(this);
    VSfgMailingList->setObjectName(QStringLiteral("VSfgMailingList"));
    VSfgMailingList->setToolTip(QStringLiteral("Double click on a cell to edit"));
    VSfgMailingList->setModel(m_form->model());
    VSfgMailingList->verticalHeader()->hide();
    // Rows keep a fixed height of the font's line height plus 6 pixels.
    VSfgMailingList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    VSfgMailingList->verticalHeader()->setDefaultSectionSize(VSfgMailingList->fontMetrics().height()
                                                             + 6);
    VSfgMailingList->setWordWrap(false);
    // AnyKeyPressed starts an edit as soon as the user types on a cell.
    VSfgMailingList->setEditTriggers(QAbstractItemView::DoubleClicked
                                     | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
    // Watched for Delete, which removes the current row.
    VSfgMailingList->installEventFilter(this);

    QHeaderView *header = VSfgMailingList->horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // An indicator on column -1 marks no column as sorted until the user clicks a header.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    // Every indicator change, whether column or order, makes the form sort.
    connect(header, &QHeaderView::sortIndicatorChanged, m_form, &MailingListForm::Sort);
    connect(header, &QHeaderView::sectionMoved, this, &frmMailingList::columnMoved);
    connect(m_form->model(), &QAbstractItemModel::modelReset, this,
            &frmMailingList::restoreColumnOrder);
    connect(m_form->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // As rows arrive the row count may gain a digit; the number column only grows here, never
        // shrinks.
        if (VSfgMailingList->columnWidth(0) < numberColumnWidth())
            VSfgMailingList->setColumnWidth(0, numberColumnWidth());
    });

    auto *delegate = new CellDelegate(VSfgMailingList);
    delegate->started = [this](const QModelIndex &index) {
        m_form->StartEditing(index.row());
    };
    delegate->edited = [this] {
        m_form->setChanged();
    };
    delegate->enterPressed = [this](const QModelIndex &index) {
        editNextCell(index);
    };
    VSfgMailingList->setItemDelegate(delegate);
}

void frmMailingList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    // Centres the window on the available part of its screen, once, on the first show.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

void frmMailingList::Form_Load()
{
    m_form->Form_Load();
    tmrStart->start();
}

void frmMailingList::tmrStart_Timer()
{
    tmrStart->stop();
    // The list is opened, then the columns are spread over the grid's width.
    m_form->OpenList();
    sizeColumns();
}

void frmMailingList::cmdOpen_Click()
{
    // Only when a new file was chosen is the list reopened through the timer.
    if (m_form->ChooseFile())
        tmrStart->start();
}

void frmMailingList::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QLatin1String("Save")) {
        // A cell still being edited is committed first, so its value is in the model when the form
        // saves.
        commitEdit();
        txtName->setFocus();
        m_form->Save();
    } else if (key == QLatin1String("Save As")) {
        m_form->SaveAs();
    } else if (key == QLatin1String("Deduplicate")) {
        m_form->Deduplicate();
    } else if (key == QLatin1String("Find")) {
        m_form->Find();
    } else if (key == QLatin1String("Findnext")) {
        m_form->FindNext();
    } else if (key == QLatin1String("Close")) {
        // m_closeDecided tells closeEvent the form already agreed to close, so it is not asked
        // again.
        if (m_form->CloseEditor()) {
            m_closeDecided = true;
            close();
        }
    }
}

void frmMailingList::commitEdit()
{
    // Editors closed before stay hidden until they are deleted.
    for (auto *editor : VSfgMailingList->viewport()->findChildren<QLineEdit *>()) {
        // Only a visible editor of a grid cell is committed and closed.
        if (editor->isVisible() && editor->property("cell").isValid()) {
            QAbstractItemDelegate *delegate = VSfgMailingList->itemDelegate();
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor);
        }
    }
}

void frmMailingList::reject()
{
    // Esc goes through close, so closeEvent's question to the form applies to it as well.
    close();
}

void frmMailingList::closeEvent(QCloseEvent *event)
{
    // A close from the close box or Esc asks the form first; a refusal keeps the window open.
    if (!m_closeDecided && !m_form->MayCloseWindow()) {
        event->ignore();
        return;
    }
    // Reset, so any later close asks the form again.
    m_closeDecided = false;
    m_form->Unload();
    event->accept();
    // Ends the dialog as Rejected, also ending an exec if the window was run modally.
    QDialog::done(QDialog::Rejected);
}

void frmMailingList::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    sizeColumns();
}

bool frmMailingList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == VSfgMailingList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // While a cell is edited its editor gets the keys, not the grid.
        m_form->DeleteRow(VSfgMailingList->currentIndex().row());
        // The Delete press is consumed so the grid does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmMailingList::updateState()
{
    const bool loading = m_form->isLoading();
    const auto enable = [this](const char *key, bool on) {
        Toolbar1->findChild<QAction *>(QLatin1String(key))->setEnabled(on);
    };
    // Save needs unsaved changes, Save As is not offered for database lists, and while loading
    // neither they nor De-duplicate, the file button or header sorting are available.
    enable("Save", m_form->isChanged() && !loading);
    enable("Save As", !loading && !m_form->isDatabaseList());
    enable("Deduplicate", !loading);
    cmdOpen->setEnabled(!loading);
    VSfgMailingList->horizontalHeader()->setSectionsClickable(!loading);
}

void frmMailingList::showTexts()
{
    const MailingListForm::Texts &texts = m_form->texts();
    txtName->setText(texts.name);
    txtDescription->setText(texts.description);
    txtFileLocation->setText(texts.fileLocation);
}

void frmMailingList::showProgress(qint64 value, qint64 maximum)
{
    // 64-bit arithmetic keeps value times 1000 from overflowing; 3 of 12 gives 3 * 1000 / 12 =
    // 250. A maximum of 0 or less shows 0.
    prgProgress->setValue(maximum > 0 ? int(value * kProgressSteps / maximum) : 0);
}

void frmMailingList::showFoundRow(qsizetype gridRow)
{
    VSfgMailingList->clearSelection();
    // gridRow 0 only scrolls to the top with nothing selected; otherwise it counts from 1, so
    // gridRow 5 selects model row 4 and puts it at the top of the view.
    if (gridRow == 0) {
        VSfgMailingList->scrollToTop();
        return;
    }
    const QModelIndex index = m_form->model()->index(int(gridRow - 1), 0);
    VSfgMailingList->selectRow(index.row());
    VSfgMailingList->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void frmMailingList::editNextCell(const QModelIndex &index)
{
    // The form picks the next cell after the one just left; edit opens an editor on it at once.
    const auto [row, column] = m_form->NextCell(index.row(), index.column());
    const QModelIndex next = m_form->model()->index(row, column);
    VSfgMailingList->setCurrentIndex(next);
    VSfgMailingList->edit(next);
}

void frmMailingList::columnMoved()
{
    QHeaderView *header = VSfgMailingList->horizontalHeader();
    if (header->visualIndex(0) != 0) {
        // The numbers stay the first column.
        const QSignalBlocker blocker(header);
        header->moveSection(header->visualIndex(0), 0);
    }
    QList<qsizetype> shown;
    for (int visual = 1; visual < header->count(); ++visual)
        shown << header->logicalIndex(visual) - 1;
    m_form->ColumnsMoved(shown);
}

void frmMailingList::restoreColumnOrder()
{
    // A new list, a sort or a de-duplication sets the header up anew; the
    // columns the user moved stay where they were put.
    QHeaderView *header = VSfgMailingList->horizontalHeader();
    const QSignalBlocker blocker(header);
    const QList<qsizetype> &shown = m_form->model()->shownColumns();
    for (qsizetype visual = 0; visual < shown.size(); ++visual)
        header->moveSection(header->visualIndex(int(shown.at(visual)) + 1), int(visual) + 1);
    sizeColumns();
}

int frmMailingList::numberColumnWidth() const
{
    // Wide enough for the largest number.
    const int digits = VSfgMailingList->fontMetrics().horizontalAdvance(
        QString::number(m_form->model()->rowCount()));
    return qMax(kNumberColumnWidth, digits + 12);
}

void frmMailingList::sizeColumns()
{
    VSfgMailingList->setColumnWidth(0, numberColumnWidth());
    // Column 0 holds numbers, so the data columns are the rest; a model with no data columns only
    // gets its number column sized.
    const int dataColumns = m_form->model()->columnCount() - 1;
    if (dataColumns <= 0)
        return;
    const int width = VSfgMailingList->viewport()->width() - VSfgMailingList->columnWidth(0);
    // The width left after the number column is split evenly, each at least 60 pixels: 660 pixels
    // for 3 columns gives 220 each, for 20 columns 33, raised to 60, so the grid scrolls.
    const int each = qMax(kMinimumColumnWidth, width / dataColumns);
    for (int column = 1; column <= dataColumns; ++column)
        VSfgMailingList->setColumnWidth(column, each);
}

QString frmMailingList::CovertUnicode(const QString &text, const QString &language)
{
    static const QHash<QString, quint32> codePages{{QStringLiteral("Chinese"), 936},
                                                   {QStringLiteral("Taiwan"), 950},
                                                   {QStringLiteral("Japanese"), 932},
                                                   {QStringLiteral("Korean"), 949},
                                                   {QStringLiteral("Arabic"), 1256}};
    // The text is first converted as code page 65001; only languages found in the table then write
    // it into txtFont with their code page.
    const QString wide = clsCodePage::CovertToWideChar(text, 65001);
    if (const auto codePage = codePages.constFind(language); codePage != codePages.cend())
        clsCodePage::TextEx(txtFont, wide, *codePage);
    // For a language not in the table txtFont is left untouched and its current text is returned.
    return txtFont->text();
}

QString frmMailingList::StGetData(const QString &stFileName, quint32 cpg)
{
    // An empty name shows a message and returns an empty string.
    if (stFileName.isEmpty()) {
        UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                             QStringLiteral("Please select a file"));
        return {};
    }
    QFile file(stFileName);
    // A file that cannot be opened, or any code page other than 1200 and 1201, gives an empty
    // string.
    if (!file.open(QIODevice::ReadOnly) || (cpg != 1200 && cpg != 1201))
        return {};
    const QByteArray bytes = file.readAll();
    // The bytes are taken as 16-bit units in the machine's byte order, size / 2 of them: 10 bytes
    // give 5 characters, and an odd last byte is dropped.
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

void frmMailingList::ShowModeless(
    const clsCatalogPtr &catalog, const clsMailingListPtr &list,
    const MailingListCollection &colMailingList,
    const std::function<void(const QString &, const QString &)> &refreshListView)
{
    // The editor has no parent and no one keeps its pointer; WA_DeleteOnClose frees it when it
    // closes, and show returns at once.
    auto *editor = new frmMailingList;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setCatalog(catalog);
    editor->setMailingList(list);
    editor->setcolMailingList(colMailingList);
    editor->form()->setRefreshListView(refreshListView);
    editor->show();
}
