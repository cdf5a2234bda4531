#pragma once

#include "DraftWizardSteps.h"
#include "WizardFrame.h"
#include "clsTemplate.h"

#include <QDialog>
#include <QSharedPointer>

#include <array>
#include <memory>

class DefaultTemplateList;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class clsCatalog;

// The modal "Message Draft Wizard": how a new draft is made (blank HTML,
// blank plain text or a copy of a default template), which template, and
// the draft's name, subject and file location. It stores nothing: after
// Finish, Object holds the new draft (id 0) and DefaultTemp the chosen
// template's full path ("" for a blank message).
class frmNewTemplateWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewTemplateWizard(QWidget *parent = nullptr);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);
    clsTemplatePtr Object() const { return m_object; }
    void setObject(const clsTemplatePtr &draft) { m_object = draft; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    QString DefaultTemp() const { return m_defaultTemp; }

    int Step() const { return m_step; }
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdOpen_Click();
    void CloseForm();
    void reject() override;

    QLabel *lblTitle = nullptr;
    std::array<QWidget *, 5> fraStep{}; // 1 to 4
    QRadioButton *optTemplateContent1 = nullptr;
    QRadioButton *optTemplateContent2 = nullptr;
    QRadioButton *optFormat1 = nullptr;
    QRadioButton *optFormat2 = nullptr;
    DefaultTemplateList *templates = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtSubject = nullptr;
    QLineEdit *txtFileLocation = nullptr;
    QToolButton *cmdOpen = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeOptionPage();
    QWidget *makeTemplatePage();
    QWidget *makeDetailsPage();
    QWidget *makeFinishPage();
    void SetStep(int step);
    void NextStep();
    void BackStep();
    bool ValidInputData();
    void SaveTemplate();
    DraftWizardSteps route() const;

    QSharedPointer<clsCatalog> m_catalog;
    clsTemplatePtr m_object;
    bool m_cancelled = true;
    QString m_defaultTemp;
    int m_step = 0;
    std::unique_ptr<WizardFrame> m_frame;
    bool m_hiding = false;
};
