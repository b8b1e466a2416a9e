#pragma once
// What "Add Files" and "Add Folders" do to the lists, in the commands' order. The walk runs in
// between (the window runs it on a thread of its own), so a command is two calls: begin before
// the walk, end with what it found. The search mode (SearchMode) says which command it is.
#include "catalogue/catalogue_lists.h"
#include "catalogue/string_list.h"
#include "catalogue/walk.h"

#include <functional>
#include <string>
#include <string_view>

namespace ravnel {

// SearchMode, the window's only record of which scan ran last.
inline constexpr std::string_view kFilesMode = "file";   // after "Add Files"
inline constexpr std::string_view kFoldersMode = "dir";  // after "Add Folders"
// "Add Files" only for kFilesMode, "Add Folders" only for kFoldersMode; before any scan, neither.
inline bool addsFiles(std::string_view searchMode) { return searchMode == kFilesMode; }
inline bool addsFolders(std::string_view searchMode) { return searchMode == kFoldersMode; }

// Empties the search box's rows and the lists the command empties, and records the volume root the
// catalogue is scanned from. Returns how the command walks (only "Add Files" collects names). Any
// mode but kFilesMode is "Add Folders".
WalkOptions beginScanCommand(CatalogueLists& lists, UnsortedStringList& searchBoxRows, std::string_view searchMode,
                             const std::string& root);

// The rows the walk found become the scan lists, buildCatalogue runs the command's builder (the
// window's find or findFolders, which fill the search box too), and the scan's finish step empties
// lstFoundFiles again.
void endScanCommand(CatalogueLists& lists, std::string_view searchMode, ScanLists found,
                    const std::function<void()>& buildCatalogue);

}  // namespace ravnel
