/*
 * Shows the save dialog, completes a name typed without an ending, and asks before overwriting a
 * file that exists; a cancel at either step returns nothing.
 */
#include "app/FileToWrite.h"

#include <QFileInfo>

namespace trekora {

std::optional<QString> chooseFileToWrite(const FileRequest& request,
                                         const std::function<QString(int)>& endingFor) {
    const FileChoice choice = userInteraction().saveFile(request);
    if (!choice.accepted())
        return std::nullopt;
    QString path = choice.path;
    // Only a bare name is completed: "trip" becomes "trip" plus endingFor(filterIndex), while
    // "trip.txt" stays as typed. The existence check below sees the completed path.
    if (endingFor && QFileInfo(path).suffix().isEmpty())
        path += endingFor(choice.filterIndex);
    if (QFileInfo::exists(path) &&
        userInteraction().message(
            QStringLiteral("File already exists.  Would you like to overwrite it?"),
            QStringLiteral("Save"), Buttons::YesNo, Icon::Question) != Answer::Yes)
        return std::nullopt;
    return path;
}

} // namespace trekora
