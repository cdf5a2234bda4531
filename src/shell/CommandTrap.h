#pragma once

#include "LogFiles.h"

#include <QString>

#include <exception>
#include <utility>

namespace CommandTrap {

// Runs a command's steps; a failure they throw ends the command and is
// written to the error log as label followed by its description, so the
// main window goes on. False when the steps failed.
template<typename Steps> bool Run(const QString &label, Steps &&steps)
{
    try {
        std::forward<Steps>(steps)();
        return true;
    } catch (const std::exception &failure) {
        modUtility::WriteErrorLog(label + QString::fromLocal8Bit(failure.what()));
        return false;
    }
}

} // namespace CommandTrap
