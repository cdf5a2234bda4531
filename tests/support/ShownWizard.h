#pragma once

#include <QSharedPointer>

#include <memory>

class clsCatalog;

// A wizard shown as its openers show it: on an existing object, or on a new
// one from the given step.
template<typename Wizard, typename ObjectPtr>
std::unique_ptr<Wizard> ShowWizard(const QSharedPointer<clsCatalog> &catalog, qint16 startFrame,
                                   const ObjectPtr &object)
{
    auto window = std::make_unique<Wizard>();
    window->setCatalog(catalog);
    if (object)
        window->setObject(object);
    else
        window->setStartFrame(startFrame);
    window->show();
    return window;
}
