#pragma once

#include "WizardPages.h"

#include <QObject>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The pages of the main window's right pane other than the record list: the
// welcome page, the tutorials page, the wizard page with its six command
// links and the classic send-mail page. It fills the page widgets the
// window made and tells of every link the user follows, by mouse or by
// keyboard; what a link does is the window's.
class MainPages : public QObject
{
    Q_OBJECT

public:
    // chkDefaultFolder goes to the foot of the welcome page.
    MainPages(QWidget *picVevivade, QCheckBox *chkDefaultFolder, QWidget *picTutorials,
              QWidget *picWizard, QWidget *picClassicSendMail, QObject *parent = nullptr);

    // Shows the page's description and links; links it does not list are
    // hidden and empty. linkEnabled tells whether a link's command can run.
    void ShowWizardPage(const WizardPages::Page &page,
                        const std::function<bool(const QString &tag)> &linkEnabled);
    // The command tag of lblLinks(index), 1 to 6.
    QString LinkTag(int index) const;

Q_SIGNALS:
    void GetStartedClicked(); // lblGetStarted and lblGoTips
    void BackClicked();       // lblBack and imgGoBack
    void TutorialClicked();   // lblTutorial
    void WizardClicked();     // lblWizard
    void ClassicClicked();    // lblClassic
    void TipClicked(int index);
    void ClassicItemClicked(int index);
    void LinkClicked(int index);

private:
    void buildWelcome(QWidget *page, QCheckBox *chkDefaultFolder);
    void buildTutorials(QWidget *page);
    void buildWizard(QWidget *page);
    void buildClassicSendMail(QWidget *page);

    QLabel *lblWizardDescr = nullptr;
    std::array<QLabel *, WizardPages::LinkCount> lblLinks{};
    std::array<QLabel *, WizardPages::LinkCount> lblDescription{};
    std::array<QString, WizardPages::LinkCount> m_linkTags;
};
