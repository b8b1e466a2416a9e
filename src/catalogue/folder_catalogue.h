#pragma once
// Turns a finished "Add Folders" scan into the folder catalogue and the search box's rows.
#include "catalogue/catalogue_lists.h"
#include "catalogue/string_list.h"

namespace ravnel {

// Reads the scan lists (lstFoundFiles, List11) and replaces List80, List50, List131, List130,
// List60 and searchBoxRows with the catalogue of the folders that hold MP3 files. Folder paths
// keep the lister's case; a folder's name is its last path component, lower-cased.
// The window's `findFolders`.
void buildFolderCatalogue(CatalogueLists& lists, UnsortedStringList& searchBoxRows);

}  // namespace ravnel
