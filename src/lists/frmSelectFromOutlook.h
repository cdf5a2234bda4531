#pragma once

#include "clsOutLookIO.h"

#include <QDialog>
#include <QString>

#include <array>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The three-step dialog that picks an Outlook contact or mail folder as a
// campaign's recipients and writes its OutlookFolderLocation. Its rules are
// OutlookFolderPicker's; this window holds the controls and the wiring.
//
// How to call it:
//     frmSelectFromOutlook picker(owner);
//     picker.exec();
//     if (!picker.Cancelled())
//         location = picker.AddressList();
// The dialog stays loaded, hidden, after Finish, Cancel or the close box
// until its owner drops it.
class frmSelectFromOutlook : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectFromOutlook(QWidget *parent = nullptr);

    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    // The location built on Finish; empty otherwise.
    QString AddressList() const { return m_addressList; }
    void setAddressList(const QString &location) { m_addressList = location; }

    // The step shown, 1 to 3.
    qint16 step() const { return m_iStep; }

    // Esc is Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void cmdNext_Click();
    void cmdBack_Click() { BackStep(); }
    void cmdCancel_Click() { CloseForm(); }

    void SetStep(qint16 step);
    void NextStep();
    void BackStep();
    bool ValidInputData();
    bool GetOLSelectedFolderType(qint32 &kind) const;
    void SaveForm();
    void CloseForm();
    QTreeWidgetItem *selectedNode() const;
    QStringList tickedSources() const;

    clsOutLookIO m_oOutLook;
    qint16 m_iStep = 1;
    qint32 m_lFolderType = OutlookFolderKind::Contact;
    bool m_cancelled = false;
    QString m_addressList;

    std::array<QFrame *, 3> fraStep{};
    QLabel *Label1 = nullptr;
    QTreeWidget *tvwOutLookFolder = nullptr;
    QLabel *lblSelectAddrFromMailItem = nullptr;
    QListWidget *lvwOutLookMailItem = nullptr;
    QLabel *lblFinish = nullptr;
    QLabel *lblOpenMailingListForm = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
};
