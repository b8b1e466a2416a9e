#pragma once
// Small catalogues for playlist tests, built by the real builders from files given in walk order.
#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "catalogue/walk.h"
#include "playlist/search_box_state.h"

#include <string>
#include <utility>
#include <vector>

namespace ravnel::testing {

using FolderAndName = std::pair<std::string, std::string>;

inline void appendScanned(CatalogueLists& lists, const std::vector<FolderAndName>& files, bool collectNames) {
  for (const auto& [folder, name] : files) {
    const std::string prefix = folderPrefix(folder, '/');
    lists.List11.append(prefix);
    if (collectNames) lists.List12.append(name);
    lists.lstFoundFiles.append(prefix + name);
  }
}

// "Add Files" on a drive rooted at root holding files.
inline void addFiles(CatalogueLists& lists, SearchBoxState& searchBox, const std::string& root,
                     const std::vector<FolderAndName>& files) {
  emptyForAddFiles(lists);
  lists.fileScanRoot = root;
  appendScanned(lists, files, true);
  find(lists, searchBox.rows);
  lists.lstFoundFiles.clear();
}

// "Add Folders" on a drive rooted at root holding files.
inline void addFolders(CatalogueLists& lists, SearchBoxState& searchBox, const std::string& root,
                       const std::vector<FolderAndName>& files) {
  emptyForAddFolders(lists);
  lists.folderScanRoot = root;
  appendScanned(lists, files, false);
  findFolders(lists, searchBox.rows);
  lists.lstFoundFiles.clear();
}

}  // namespace ravnel::testing
