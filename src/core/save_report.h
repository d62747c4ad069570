// What the user is told after a screenshot was written: where it went and under which name.
#pragma once

#include <string>
#include <string_view>

namespace vornelle {

struct SavedPicture {
    // The folder the picture went to, UTF-8; empty when it is the program's screenshot folder.
    std::string otherFolder;
    // The name it was saved under, and the name the dialog offered when that one was taken
    // meanwhile; both empty when the picture has the name the user confirmed.
    std::string name;
    std::string takenName;
};

// The saved-picture message: for the screenshot folder under the confirmed name, the program's
// usual text; otherwise it names the real folder and says why the name changed.
std::string SavedMessageText(const SavedPicture& picture);

}  // namespace vornelle
