#pragma once

#include <QLabel>

// A label for one line of text that never widens its window: a text too
// long for the room it gets shows with its middle elided, and its tool tip
// is then the whole text. text(), and so what a screen reader hears, stays
// the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Sets the text (use this rather than QLabel::setText, so the tool tip
    // follows).
    void setValue(const QString &text);
    // The text as it shows in the label's present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showWholeTextAsTip();
};
