#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// "Select email column": asks which of several columns holds the addresses
// a validation run tests. lstColumn's item data is the column number.
class frmSelectColumn final : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectColumn(QWidget *parent = nullptr);

    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // Offers the columns (header text, column number), the first selected,
    // modally over owner: the chosen column, or nothing when cancelled.
    static std::optional<qsizetype> Choose(QWidget *owner,
                                           const QList<QPair<QString, qsizetype>> &columns);

    QListWidget *lstColumn = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdOK_Click();
    // The question of Cancel and the close box; true when the user gives up.
    bool confirmCancel();

    QLabel *lblSelectcolumn = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    bool m_cancelled = true;
};
