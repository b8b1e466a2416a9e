#pragma once
// A drive box entry in a box too narrow for it: the volume name and the end of its path stay, the
// middle gives way ("Home (…ann/Music)"), as the start of a long path tells the user least.
#include "drives/drives.h"

#include <functional>
#include <string>
#include <string_view>

namespace ravnel {

// drive.label() if `fits` takes it. Else the name, " (…", the longest end of the path that fits,
// and ")"; if no part of the path fits beside the name, as much of the name as fits, then "…".
// `fits` is asked about whole UTF-8 characters only.
std::string fittedDriveLabel(const Drive& drive, const std::function<bool(std::string_view)>& fits);

}  // namespace ravnel
