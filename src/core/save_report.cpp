/*
 * Builds the message piece by piece: where the picture went, a line on the changed name if there
 * is one, and a closing line for the screenshot folder only.
 */
#include "core/save_report.h"

#include "core/messages.h"

namespace vornelle {

std::string SavedMessageText(const SavedPicture& picture)
{
    // The name alone decides this; takenName is inserted unchecked, so both must be filled
    // together.
    const bool renamed = !picture.name.empty();
    if (picture.otherFolder.empty() && !renamed) return std::string(ScreenshotSaved.text);
    std::string text = picture.otherFolder.empty()
                           ? std::string(SavedInScreenshotFolderLine)
                           : std::string(SavedInFolderLead) + picture.otherFolder + std::string(SavedInFolderTail);
    if (renamed) {
        text += "\r\n";
        text += std::string(SavedRenamedLead) + picture.name + std::string(SavedRenamedMiddle) + picture.takenName +
                std::string(SavedRenamedTail);
    }
    if (picture.otherFolder.empty()) text += std::string(SavedOpenFolderLine);
    return text;
}

}  // namespace vornelle
