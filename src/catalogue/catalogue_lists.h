#pragma once
// Every hidden list behind the search box, by the names the window gives them. Each comment says
// what one row holds, who writes the list and who reads it. The lists share their text (see
// string_list.h): a catalogue list's rows are views into the scan's text and one tagged row per
// file or folder, so emptying the scan lists leaves the catalogue whole.
//
// List2, List5, List13 and List50 are written and never read by the program, nor is
// folderScanRoot; they are kept on purpose, and the tests check them like the others.
#include "catalogue/string_list.h"
#include "catalogue/tagged_entry.h"
#include "catalogue/walk.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

// The scan lists lstFoundFiles, List11 and List12 come from ScanLists: written by the walk, read
// by the builders; "Add Files" and "Add Folders" empty them first, and the scan's finish step
// empties lstFoundFiles again once the catalogue is built.
struct CatalogueLists : ScanLists {
  // File catalogue, written by buildFileCatalogue (the window's find) after "Add Files", one row
  // per file found in List1, List2, List5 and List8, in scan order.
  UnsortedStringList List1;  // full path, as the lister spelled it; read by the add routine (Path1)
  UnsortedStringList List2;  // file name, lower-cased; never read
  UnsortedStringList List5;  // arrival number (scan row + 1) as text; never read
  UnsortedStringList List8;  // folder path, as the lister spelled it, no trailing separator; read by the
                             // add routine (Dirpath) and by tracking (Label6)
  // The sorted file names, one row per file; row j of List3, List6, List7, List13 and the search
  // box name the same file.
  SortedStringList List3;            // the names; read by the add routine's match
  SortedStringList List6{kFileTag};  // "name----n": List3's row j tagged with its arrival number;
                                     // read through fileRowOf by the add routine and tracking
  UnsortedStringList List13;         // List3's rows again; never read
  SortedStringList List7;            // List3's rows again; read by tracking's exact match

  // Folder catalogue, written by buildFolderCatalogue (the window's findFolders) after "Add
  // Folders".
  UnsortedStringList List80;  // folder path of each file, as the lister spelled it, in scan order; read
                              // only by the builder, which finds each folder's run of rows in it
  UnsortedStringList List50;  // arrival number of each file as text; never read
  // The sorted folder names, one row per folder; row i of List131, List130 and the search box
  // name the same folder.
  SortedStringList List131;              // the folder names (last path component, lower-cased);
                                         // the search box's rows are a copy
  SortedStringList List130{kFolderTag};  // "name??????????n": List131's row i tagged with the
                                         // arrival number of the folder's first file; read by the
                                         // add routine's folder branch
  SortedStringList List60{kFileTag};     // "path----n", one row per file, sorted by path; read by
                                         // the add routine's folder branch to find the folder

  // The volume root each catalogue was scanned from, written when the scan begins: files found
  // directly in it have no folder name of their own. fileScanRoot is read by tracking.
  std::string fileScanRoot;
  std::string folderScanRoot;
};

// Every hidden list by its name, and what "Add Files" and "Add Folders" empty before they scan:
// the scan lists, their own catalogue, and one part of the other's ("Add Files" List131, "Add
// Folders" List1 and List13). The rest of the file catalogue stays, so tracking still sees it
// after "Add Folders".
struct NamedList {
  std::string_view name;
  StringList* list;
  bool emptiedByAddFiles;
  bool emptiedByAddFolders;
};
std::vector<NamedList> everyList(CatalogueLists& lists);

// Empty what everyList says the command empties.
void emptyForAddFiles(CatalogueLists& lists);
void emptyForAddFolders(CatalogueLists& lists);

// From row `row` of the file catalogue (a row of List3 and List6) to its file's scan row: the
// arrival number after List6's "----", less one, the row of List1, List2 and List8 that describe
// the file. Nothing when List6 has no such row or it carries no usable number; the caller checks
// that the lists it reads reach the scan row.
std::optional<int> fileRowOf(const CatalogueLists& lists, int row);

}  // namespace ravnel
