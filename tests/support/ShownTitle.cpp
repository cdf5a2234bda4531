#include "ShownTitle.h"

#include <QWidget>
#include <qpa/qplatformwindow.h>

namespace {

// The rule the platform windows apply to every title they are given.
struct PlatformTitle : QPlatformWindow
{
    using QPlatformWindow::formatWindowTitle;
};

} // namespace

QString ShownTitle(const QWidget *window)
{
    // The separator of the X11 platform.
    return PlatformTitle::formatWindowTitle(window->windowTitle(), QStringLiteral(" \u2014 "));
}
