#pragma once

#include "CampaignWizardRules.h"
#include "WindowFactory.h"
#include "WizardFrame.h"
#include "clsMail.h"

#include <QList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "Campaign Wizard": nine pages that create or edit one campaign, checked
// page by page, then stored ("Finish") or stored and handed to the send
// window ("Send"). The windows of other subsystems it opens come from the
// factory; an opener not set leaves its step out.
class frmCampaignWizard : public WizardDialog
{
    Q_OBJECT

public:
    explicit frmCampaignWizard(const WindowFactory &factory, QWidget *parent = nullptr);

    // The main window's opener: a wizard on mail when given, else starting
    // at startFrame (1 choose a stored campaign, 2 a new one), modal over owner.
    static void Run(QWidget *owner, const WindowFactory &factory, const clsCatalogPtr &catalog,
                    qint16 startFrame, const clsMailPtr &mail);

    clsCatalogPtr Catalog() const { return m_catalog; }
    void setCatalog(const clsCatalogPtr &catalog);
    void setStartFrame(qint16 startFrame) { m_startFrame = startFrame; }
    // Also turns the wizard to new-campaign mode.
    void setObject(const clsMailPtr &mail);
    clsMailPtr Object() const { return m_object; }
    int CurrentStep() const { return m_iCurrentStep; }
    // True when a tracking sign-up stored an account: the opener shows the
    // dashboard once the wizard is gone.
    bool OpenDashboard() const { return m_openDashboard; }

    // Prepares the pages and shows the first one.
    void Form_Load();
    void cmdNext_Click();
    void BackStep();

    // Banner
    QList<QLabel *> lblStep; // 1 to 9 at 0 to 8
    QList<QFrame *> shaStep; // 1 to 9 at 0 to 8
    QLabel *lblTitle = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    // Page 1
    QTreeWidget *lvwCampaigns = nullptr;
    QCheckBox *chkAllMail = nullptr;
    // Page 2
    QRadioButton *optSendToAddr[3] = {};
    QLineEdit *txtExistMailingList = nullptr;
    QPushButton *cmdExistMailingList = nullptr;
    QLineEdit *txtNewmailingList = nullptr;
    QPushButton *cmdNewMailingList = nullptr;
    QLineEdit *txtSingleAddress = nullptr;
    // Page 3
    QRadioButton *optMessageContent[2] = {};
    QRadioButton *optNewMessageContent[3] = {};
    // Page 4
    QCheckBox *chkTrackingEmail = nullptr;
    // Page 5
    QLineEdit *txtSubject = nullptr;
    QTreeWidget *lvwAttach = nullptr;
    QPushButton *cmdAttach = nullptr;
    QRadioButton *optPriority[3] = {};
    QCheckBox *chkRequestRead = nullptr;
    // Page 6
    QTreeWidget *lvwAccount = nullptr;
    QPushButton *cmdNewAccount = nullptr;
    // Page 7
    QRadioButton *optSendNum[2] = {};
    QLabel *lblMessageNumExample = nullptr;
    QLineEdit *txtSendNumStart = nullptr;
    QLineEdit *txtSendNumEnd = nullptr;
    QPushButton *cmdAdvanceSetting = nullptr;
    QGroupBox *fraOptions = nullptr;
    QCheckBox *chkApplyFilter = nullptr;
    QComboBox *cboColumnName = nullptr;
    QLineEdit *txtValue = nullptr;
    QCheckBox *chkBCC = nullptr;
    QLineEdit *txtDisplyAddr = nullptr;
    // Page 8
    QRadioButton *optSendTime[4] = {};
    QDateTimeEdit *dtSentTime = nullptr;
    QListWidget *lstsendRule = nullptr;
    QPushButton *cmdNewRule = nullptr;
    // Page 9
    QLabel *lblOpenMailingListForm = nullptr;

protected:
    void CloseForm() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makePage1();
    QWidget *makePage2();
    QWidget *makePage3();
    QWidget *makePage4();
    QWidget *makePage5();
    QWidget *makePage6();
    QWidget *makePage7();
    QWidget *makePage8();
    QWidget *makePage9();
    QLabel *markLabel(int step);

    void SetStep(int n);
    void SwicthStepInterface(int n);
    void NextStep();
    bool ValidInputData();
    bool LeavePage();
    void focus(CampaignWizardRules::Focus target);
    bool sendNow() const;

    CampaignWizardRules::Pages pages() const;
    void showPages(const CampaignWizardRules::Pages &pages);

    // Page 1
    void PopulationCampaignsListview();
    void addCampaignRow(const clsMail &mail);
    void chkAllMail_Click();
    void DeleteSelectedCampaign();
    // Page 2
    void optSendToAddr_Click();
    void cmdExistMailingList_Click();
    void cmdNewMailingList_Click();
    void UpdateMailingList(const clsMailingListPtr &list);
    void PopulateCustomField();
    void PopulateFilter();
    // Page 3
    bool OpenMessage();
    bool OpenDefaultTemplate();
    void EditMessageContent();
    // Page 4
    void chkTrackingEmail_Click(bool ticked);
    // Page 5
    void BrowseAttachment();
    void AddAttachment(const QString &path);
    // Page 6
    void PopulateAccounts();
    void cmdNewAccount_Click();
    // Page 7
    void cmdAdvanceSetting_Click();
    void showOptions(bool shown);
    // Page 8
    void PopulateSendRules();
    void cmdNewRule_Click();
    void optSendTime_Click();
    // Assembly
    void PopulateMail();
    bool Savechanges();
    void SendMail();

    const WindowFactory &m_factory;
    std::unique_ptr<WizardFrame> m_frame;
    clsCatalogPtr m_catalog;
    clsMailPtr m_object;
    qint16 m_startFrame = 2;
    int m_iCurrentStep = 0;
    QString m_sLoadedCampaignKey;
    qint16 m_iRecipientType = 0;
    bool m_bRecipientChanged = false;
    bool m_openDashboard = false;
    QButtonGroup *m_messageContent = nullptr;
    QButtonGroup *m_newMessageContent = nullptr;
};
