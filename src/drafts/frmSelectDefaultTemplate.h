#pragma once

#include <QDialog>
#include <QString>

class DefaultTemplateList;
class QLabel;
class QPushButton;

// "Select Default Template": the modal picker of one default template. The
// caller shows it, reads Cancelled and TemplatePath (the template's full
// path) and deletes it; OK and Cancel only hide it.
class frmSelectDefaultTemplate : public QDialog
{
    Q_OBJECT

public:
    explicit frmSelectDefaultTemplate(QWidget *parent = nullptr);

    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    QString TemplatePath() const { return m_templatePath; }

    // Shows the picker modally over owner: the chosen template's full path,
    // or nothing when the user cancelled or there is none.
    static std::optional<QString> Choose(QWidget *owner);

    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

    QLabel *lblDefaultTemplate = nullptr;
    DefaultTemplateList *templates = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();

    bool m_cancelled = true;
    QString m_templatePath;
    bool m_activated = false;
};
