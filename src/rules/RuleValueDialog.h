#pragma once

#include <QDialog>

// The frame of the small modal dialogs that ask for one value of a rule:
// Cancelled is true until the user confirms, and every way out (Cancel, Esc,
// the close box) only hides the dialog with Cancelled true; the caller reads
// it and unloads the dialog.
class RuleValueDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RuleValueDialog(QWidget *parent = nullptr);

    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    void reject() override;

protected:
    // OK accepted: Cancelled false, hide.
    void confirm();

private:
    bool m_cancelled = true;
};
