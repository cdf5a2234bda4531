#pragma once

#include <QString>

class QWidget;

// The title the window system shows for a top-level widget: on X11 and
// Wayland Qt appends the application display name, when one is set, to the
// widget's own title.
QString ShownTitle(const QWidget *window);
