/*
 * Shows a campaign message record by record in one window that lives for the program's life. The
 * constructor builds the header labels, four navigation buttons and a web view. PreviewForm holds
 * the properties and the record logic, and every Show and button click turns its returned
 * PreviewDisplay into widget changes through apply(). The browser is given a callback that reads
 * m_pageScope, and apply keeps that scope in step with the page it loads.
 */
#include "frmPreview.h"

#include "DialogParts.h"
#include "WebBrowser.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// QPointer clears itself if the window is ever deleted, in which case instance() makes a new one.
QPointer<frmPreview> frmPreview::s_instance;

namespace {

// The window's measures as designed, in twips, 15 to a pixel.
constexpr int pixels(int twips)
{
    // The division truncates: for example, 315 twips give 21 pixels, 435 give 29 and 375 give 25.
    return twips / 15;
}

// A header line's value: navy text on the window's own background, shown as
// plain text whatever the list value holds.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    // A long value is cut at the window's edge instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton *pictureButton(const char *name, const QString &description,
                           QStyle::StandardPixmap picture, int widthTwips, QWidget *parent)
{
    auto *button = DialogParts::button(QString(), name, parent);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(description);
    button->setAccessibleName(description);
    // The first three buttons get a minimum of 29 by 21 pixels, and Last gets 25 by 21.
    button->setMinimumSize(pixels(widthTwips), pixels(315));
    return button;
}

} // namespace

frmPreview *frmPreview::instance()
{
    // The program ends without unwinding, so the one window is never deleted.
    if (!s_instance)
        s_instance = new frmPreview();
    return s_instance;
}

frmPreview::frmPreview(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Email Preview"));
    createControls();
    // That is 828 by 629 pixels.
    resize(pixels(12420), pixels(9435));

    // Each click passes PreviewForm's result straight to apply, so the form decides the record
    // while this window only shows it.
    connect(cmdFirst, &QPushButton::clicked, this, [this] { apply(m_form.cmdFirst_Click()); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { apply(m_form.cmdPrev_Click()); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { apply(m_form.cmdNext_Click()); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { apply(m_form.cmdLast_Click()); });
}

frmPreview::~frmPreview() = default;

void frmPreview::createControls()
{
    txtFrom = valueLabel("txtFrom", this);
    txtDate = valueLabel("txtDate", this);
    // The date is short: it keeps its whole text.
    txtDate->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // 2175 twips give a minimum width of 145 pixels.
    txtDate->setMinimumWidth(pixels(2175));
    txtTo = valueLabel("txtTo", this);
    txtMailList = valueLabel("txtMailList", this);
    txtSubject = valueLabel("txtSubject", this);
    txtAttach = valueLabel("txtAttach", this);
    txtPriority = valueLabel("txtPriority", this);
    lblCurrent = valueLabel("lblCurrent", this);
    lblTotal = valueLabel("lblTotal", this);
    for (QLabel *counter : {lblCurrent, lblTotal}) {
        counter->setAlignment(Qt::AlignCenter);
        // Each counter is at least 41 pixels wide, so changing digits do not shift the line.
        counter->setMinimumWidth(pixels(615));
    }

    // Caption labels in the first column, values beside them; the Date and
    // the record counter at the right end of their lines.
    auto *header = new QGridLayout;
    header->setColumnStretch(1, 1);
    header->setHorizontalSpacing(pixels(120));
    header->setVerticalSpacing(pixels(30));
    const auto caption = [this](const QString &text, QLabel *value) {
        QLabel *label = DialogParts::buddyLabel(text, value, this);
        // The accessible name is the caption before its colon, with spaces trimmed: "Mail list :"
        // gives "Mail list".
        value->setAccessibleName(text.section(QLatin1Char(':'), 0, 0).trimmed());
        return label;
    };
    const auto rightEnd = [](std::initializer_list<QWidget *> widgets) {
        auto *row = new QHBoxLayout;
        row->setSpacing(pixels(90));
        for (QWidget *widget : widgets)
            row->addWidget(widget);
        return row;
    };
    const struct
    {
        const char *caption;
        QLabel *value;
    } lines[] = {{"From :", txtFrom},          {"To :", txtTo},
                 {"Mail list :", txtMailList}, {"Subject :", txtSubject},
                 {"Attachment :", txtAttach},  {"Priority :", txtPriority}};
    // Each line takes a grid row and puts a rule in the row after it, so From sits in row 0, To in
    // row 2, and so on to Priority in row 10. row ends at 12.
    int row = 0;
    for (const auto &line : lines) {
        header->addWidget(caption(QLatin1String(line.caption), line.value), row, 0);
        // From and Priority share their line with the Date and the counter.
        const bool shared = line.value == txtFrom || line.value == txtPriority;
        // The shared lines keep column 2 free for the Date and the counter; the other values span
        // columns 1 and 2.
        header->addWidget(line.value, row, 1, 1, shared ? 1 : 2);
        header->addWidget(rule(this), row + 1, 0, 1, 3);
        row += 2;
    }
    // The Date goes on From's row, 0, and the counter on row - 2, which is 10, Priority's row.
    header->addLayout(rightEnd({caption(QStringLiteral("Date :"), txtDate), txtDate}), 0, 2);
    header->addLayout(rightEnd({caption(QStringLiteral("Mail Count: "), lblCurrent), lblCurrent,
                                new QLabel(QStringLiteral("of"), this), lblTotal}),
                      row - 2, 2);

    cmdFirst =
        pictureButton("cmdFirst", QStringLiteral("First"), QStyle::SP_MediaSkipBackward, 435, this);
    cmdPrev = pictureButton("cmdPrev", QStringLiteral("Previous"), QStyle::SP_ArrowLeft, 435, this);
    cmdNext = pictureButton("cmdNext", QStringLiteral("Next"), QStyle::SP_ArrowRight, 435, this);
    cmdLast =
        pictureButton("cmdLast", QStringLiteral("Last"), QStyle::SP_MediaSkipForward, 375, this);

    // Scripts stay off, and the page reaches nothing but itself and the
    // pictures the message carries: no other local file, nothing from the
    // network, and a link clicked in it is not followed.
    wbrPreview = new WebBrowser(this);
    wbrPreview->setObjectName(QStringLiteral("wbrPreview"));
    // The callback reads m_pageScope each time it is called, so the scope set in apply governs the
    // page loaded afterwards.
    wbrPreview->setLocalPageScope([this] { return m_pageScope; });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pixels(180), pixels(180), pixels(80), pixels(80));
    layout->addLayout(header);
    layout->addLayout(DialogParts::buttonRow({cmdFirst, cmdPrev, cmdNext, cmdLast}));
    layout->addWidget(wbrPreview, 1);
}

void frmPreview::Show()
{
    // An open window is only brought forward; it is not reloaded, so no Form_Load runs.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // The first record's display is applied before the window appears.
    apply(m_form.Form_Load());
    show();
}

void frmPreview::closeEvent(QCloseEvent *event)
{
    // PreviewForm is told of the close before the base class handles the event.
    m_form.Unload();
    QWidget::closeEvent(event);
}

void frmPreview::apply(const PreviewDisplay &display)
{
    const struct
    {
        const std::optional<QString> &text;
        QLabel *label;
    } lines[] = {{display.From, txtFrom},
                 {display.Date, txtDate},
                 {display.To, txtTo},
                 {display.MailList, txtMailList},
                 {display.Subject, txtSubject},
                 {display.Attachment, txtAttach},
                 {display.Priority, txtPriority},
                 {display.Current, lblCurrent},
                 {display.Total, lblTotal}};
    for (const auto &line : lines) {
        // An unset value leaves the label's text as it was, while an empty string clears it.
        if (line.text)
            line.label->setText(*line.text);
    }
    const struct
    {
        const std::optional<bool> &enabled;
        QPushButton *button;
    } buttons[] = {{display.FirstEnabled, cmdFirst},
                   {display.PrevEnabled, cmdPrev},
                   {display.NextEnabled, cmdNext},
                   {display.LastEnabled, cmdLast}};
    for (const auto &button : buttons) {
        // Buttons follow the same rule: an unset value keeps the current enabled state.
        if (button.enabled)
            button.button->setEnabled(*button.enabled);
    }
    if (display.Page) {
        // An empty page gives an empty scope and a cleared view. Otherwise the scope names the
        // page and its pictures, defaulting to no pictures, and it is set before navigating so the
        // browser's callback sees the new page.
        m_pageScope =
            display.Page->isEmpty()
                ? LocalPageScope{}
                : LocalPageScope{*display.Page, {}, display.Pictures.value_or(QStringList())};
        if (display.Page->isEmpty())
            wbrPreview->Clear();
        else
            wbrPreview->NavigateFile(*display.Page);
    }
}
