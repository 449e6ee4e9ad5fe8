#pragma once

#include "core/UserInteraction.h"

#include <QString>
#include <functional>
#include <optional>

namespace trekora {

// The save dialog of `request`, then, for a file that exists, the question
// "File already exists.  Would you like to overwrite it?" (title "Save").
// Returns the path to write, or nothing when the user backed out.
// `endingFor` gives the ending added to a name typed without one, from the
// chosen filter's index (1-based); unset adds none.
std::optional<QString> chooseFileToWrite(const FileRequest& request,
                                         const std::function<QString(int)>& endingFor = {});

} // namespace trekora
