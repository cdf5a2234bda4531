#include "AccessibilityBusGuard.h"
#include "DatabaseConversion.h"
#include "ProgramInfo.h"
#include "StartUp.h"
#include "WindowFactory.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ProgramInfo::SetApplicationNames();
    AccessibilityBusGuard::Install();

    // Each subsystem sets the openers of its windows here.
    WindowFactory factory;
    factory.ConvertOldDataBase = &DatabaseConversion::Run;

    const std::unique_ptr<frmMain> window = modStartUp::Main(factory);
    if (!window)
        return 0;
    return app.exec();
}
