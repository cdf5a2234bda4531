#include "AccountWindows.h"
#include "DatabaseConversion.h"
#include "NewAccountWizard.h"
#include "StartUp.h"
#include "WindowFactory.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zevizid"));
    QCoreApplication::setApplicationName(QStringLiteral("Vevivade V2"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vevivade"));

    // Each subsystem sets the openers of its windows here.
    WindowFactory factory;
    factory.ConvertOldDataBase = &DatabaseConversion::Run;
    factory.NewAccount = &AccountWindows::NewAccount;
    factory.MailAccount = &AccountWindows::MailAccount;
    factory.AccountWizard = &AccountWindows::AccountWizard;
    NewAccountWizard::opener() = [](QWidget *owner, const QSharedPointer<clsCatalog> &catalog) {
        return AccountWindows::AccountWizard(owner, catalog, nullptr, 2);
    };

    const std::unique_ptr<frmMain> window = modStartUp::Main(factory);
    if (!window)
        return 0;
    return app.exec();
}
