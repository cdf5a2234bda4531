#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The HTML editing control's own find dialog: looks for the text from the
// selection on, as often as the user asks.
class HtmlFindDialog : public QDialog
{
    Q_OBJECT

public:
    // `find` selects the next match and says whether there was one.
    HtmlFindDialog(std::function<bool(const QString &)> find, QWidget *parent = nullptr);

    QLineEdit *txtFind = nullptr;
    QPushButton *cmdFindNext = nullptr;
    QPushButton *cmdClose = nullptr;

private:
    void cmdFindNext_Click();

    std::function<bool(const QString &)> m_find;
};

// The HTML editing control's own hyperlink dialog: asks for the address.
class HtmlLinkDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HtmlLinkDialog(QWidget *parent = nullptr);

    QString address() const;

    QLineEdit *txtURL = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
