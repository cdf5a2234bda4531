#include "DefaultTemplates.h"

#include "AppPaths.h"
#include "ResourceFolder.h"

#include <QFileInfo>

// Resources of a static library are registered by hand; Q_INIT_RESOURCE
// must stand outside any namespace.
static void initTemplateResources()
{
    Q_INIT_RESOURCE(templates);
}

namespace DefaultTemplates {

QString Folder()
{
    return AppPaths::inProgramFolder(QStringLiteral("templates"));
}

bool InstallWhenMissing(QString *error)
{
    if (QFileInfo::exists(Folder()))
        return true;
    initTemplateResources();
    return ResourceFolder::CopyTo(QStringLiteral(":/templates"), Folder(), error);
}

} // namespace DefaultTemplates
