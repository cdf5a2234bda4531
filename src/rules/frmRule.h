#pragma once

#include "clsRule.h"

#include <QDialog>
#include <QSharedPointer>

class QLineEdit;
class RuleEditorPanel;
class clsCatalog;

// "Message Rule": the one-page editor of a message rule. The opener sets
// Catalog and Object (id 0 for a new rule), shows it modally and reads
// Cancelled: false once the rule was saved into Object.
class frmRule : public QDialog
{
    Q_OBJECT

public:
    explicit frmRule(QWidget *parent = nullptr);
    ~frmRule() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    clsRulePtr Object() const { return m_object; }
    void setObject(const clsRulePtr &rule) { m_object = rule; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // The user changed the rule since it was loaded.
    bool isChanged() const { return m_changed; }

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool ValidateForm();
    bool SaveForm();
    void warn(const QString &message);

    QSharedPointer<clsCatalog> m_catalog;
    clsRulePtr m_object;
    bool m_cancelled = true;
    bool m_newRule = false;
    bool m_changed = false;
    bool m_loading = false;
    bool m_loaded = false;

    RuleEditorPanel *m_panel = nullptr;
    QLineEdit *txtName = nullptr;
};
