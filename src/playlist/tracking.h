#pragma once
// Search-box tracking: while the user types, the folder label shows the folder of the file whose
// name the search box holds.
#include "catalogue/catalogue_lists.h"

#include <optional>
#include <string>
#include <string_view>

namespace ravnel {

// The new text of Label6 for the search box's text, or nothing when the label keeps its text.
// The text is compared with the file catalogue's names exactly (case counts). When several files
// have that name, the last one in catalogue order whose folder can be shown wins. A file directly
// in the scanned volume root has no folder name of its own, and leaves the label as it is.
std::optional<std::string> trackedFolderLabel(const CatalogueLists& lists, std::string_view text);

}  // namespace ravnel
