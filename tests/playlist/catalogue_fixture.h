#pragma once
// Small catalogues for playlist tests: "Add Files" and "Add Folders" as the window runs them on
// the lists, with files given in walk order standing in for the walk.
#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "catalogue/scan_command.h"
#include "catalogue/walk.h"
#include "playlist/search_box_state.h"

#include <string>
#include <utility>
#include <vector>

namespace ravnel::testing {

using FolderAndName = std::pair<std::string, std::string>;

// The rows a walk finding files would append, in that order.
inline ScanLists walked(const std::vector<FolderAndName>& files, const WalkOptions& options) {
  ScanLists found;
  for (const auto& [folder, name] : files)
    found.addFound(folderPrefix(folder, options.separator), name, options.collectFileNames);
  return found;
}

// "Add Files" on a drive rooted at root holding files.
inline void addFiles(CatalogueLists& lists, SearchBoxState& searchBox, const std::string& root,
                     const std::vector<FolderAndName>& files) {
  const WalkOptions options = beginScanCommand(lists, searchBox.rows, "file", root);
  endScanCommand(lists, "file", walked(files, options), [&] { buildFileCatalogue(lists, searchBox.rows); });
}

// "Add Folders" on a drive rooted at root holding files.
inline void addFolders(CatalogueLists& lists, SearchBoxState& searchBox, const std::string& root,
                       const std::vector<FolderAndName>& files) {
  const WalkOptions options = beginScanCommand(lists, searchBox.rows, "dir", root);
  endScanCommand(lists, "dir", walked(files, options), [&] { buildFolderCatalogue(lists, searchBox.rows); });
}

}  // namespace ravnel::testing
