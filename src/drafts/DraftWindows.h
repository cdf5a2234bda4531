#pragma once

#include "WindowFactory.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The openers of the draft windows, as the main window's commands and the
// campaign windows use them.
namespace DraftWindows {

// frmMain::RefreshListView(node key, row key), handed over by the main
// window once; each draft editor opened afterwards refreshes the list
// through it after a save.
void AttachMainWindow(const std::function<void(const QString &, const QString &)> &refresh);

// A new draft editor, modeless, on draft (id 0 for a new one). With
// defaultTemp set it starts a new draft from the record with that template
// file as its body (an empty path: an empty body).
void OpenEditor(const clsCatalogPtr &catalog, const clsTemplatePtr &draft,
                const std::optional<QString> &defaultTemp);

// The draft wizard, modal over owner; it stores nothing.
NewTemplateWizardResult NewTemplateWizard(QWidget *owner, const clsCatalogPtr &catalog);

} // namespace DraftWindows
