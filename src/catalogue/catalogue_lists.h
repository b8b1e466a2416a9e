#pragma once
// Every hidden list behind the search box, by the names the window gives them.
#include "catalogue/string_list.h"
#include "catalogue/tagged_entry.h"
#include "catalogue/walk.h"

#include <string>

namespace ravnel {

struct CatalogueLists : ScanLists {
  // File catalogue, built after "Add Files".
  StringList List1;   // full path, as the lister spelled it
  StringList List2;   // file name, lower-cased
  StringList List5;   // arrival number
  StringList List8;   // folder path, as the lister spelled it, no trailing separator
  SortedStringList List3;
  SortedStringList List6{kFileTag};
  StringList List13;
  SortedStringList List7;

  // Folder catalogue, built after "Add Folders".
  StringList List80;  // folder path of each file, as the lister spelled it
  StringList List50;  // arrival number
  SortedStringList List131;
  SortedStringList List130{kFolderTag};
  SortedStringList List60{kFileTag};

  // The volume root each catalogue was scanned from; files found directly in it have no folder
  // name of their own.
  std::string fileScanRoot;
  std::string folderScanRoot;
};

// What "Add Files" and "Add Folders" empty before they scan. Each leaves the other's own lists as
// they were, so tracking still sees the last file catalogue after "Add Folders".
void emptyForAddFiles(CatalogueLists& lists);
void emptyForAddFolders(CatalogueLists& lists);

}  // namespace ravnel
