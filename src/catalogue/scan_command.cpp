/*
 * Prepares the catalogue lists for a walk, then moves the walk's rows in and builds from them;
 * both calls need the same searchMode, or List12 is replaced after a walk told not to collect
 * names.
 */
#include "catalogue/scan_command.h"

#include <utility>

namespace ravnel {
WalkOptions beginScanCommand(CatalogueLists& lists, UnsortedStringList& searchBoxRows, std::string_view searchMode,
                             const std::string& root) {
  const bool files = addsFiles(searchMode);
  searchBoxRows.clear();
  if (files) {
    emptyForAddFiles(lists);
    lists.fileScanRoot = root;
  } else {
    emptyForAddFolders(lists);
    lists.folderScanRoot = root;
  }
  WalkOptions options;
  options.collectFileNames = files;
  return options;
}

void endScanCommand(CatalogueLists& lists, std::string_view searchMode, ScanLists found,
                    const std::function<void()>& buildCatalogue) {
  lists.lstFoundFiles = std::move(found.lstFoundFiles);
  lists.List11 = std::move(found.List11);
  // "Add Folders" leaves the file names of the last "Add Files" as they were.
  if (addsFiles(searchMode)) lists.List12 = std::move(found.List12);
  // Must run before the clear below, while lstFoundFiles still holds the rows just moved in.
  buildCatalogue();
  lists.lstFoundFiles.clear();
}

}  // namespace ravnel
