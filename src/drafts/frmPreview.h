#pragma once

#include "LocalPageScope.h"
#include "PreviewForm.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class WebBrowser;

// The "Email Preview" window: a campaign message as each recipient of its
// list would get it, record by record, over PreviewForm. The program has one
// preview window, made on first use and kept for the program's life; its
// properties keep their values after it closes.
//
// The campaign editor's preview command:
//   frmPreview *preview = frmPreview::instance();
//   PreviewProperties &p = preview->properties();
//   p.Account = ...; p.From = ...; ...; p.AttachFile = ...;
//   preview->Show();
class frmPreview : public QWidget
{
    Q_OBJECT

public:
    // The program's preview window.
    static frmPreview *instance();

    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;

    PreviewProperties &properties() { return m_form.properties(); }
    const PreviewForm &form() const { return m_form; }

    // Shows the window modeless. A closed window opens: it reads the source,
    // registers a tracking campaign when tracking is on and shows record 1.
    // An open one is only brought forward; the new property values apply
    // from the next record shown.
    void Show();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void apply(const PreviewDisplay &display);

    PreviewForm m_form;
    // What the page on show may reach.
    LocalPageScope m_pageScope;

    QLabel *txtFrom = nullptr;
    QLabel *txtDate = nullptr;
    QLabel *txtTo = nullptr;
    QLabel *txtMailList = nullptr;
    QLabel *txtSubject = nullptr;
    QLabel *txtAttach = nullptr;
    QLabel *txtPriority = nullptr;
    QLabel *lblCurrent = nullptr;
    QLabel *lblTotal = nullptr;
    QPushButton *cmdFirst = nullptr;
    QPushButton *cmdPrev = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdLast = nullptr;
    WebBrowser *wbrPreview = nullptr;

    static QPointer<frmPreview> s_instance;
};
