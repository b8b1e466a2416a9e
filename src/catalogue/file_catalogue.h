#pragma once
// Turns a finished "Add Files" scan into the file catalogue and the search box's rows.
#include "catalogue/catalogue_lists.h"
#include "catalogue/string_list.h"

namespace ravnel {

// Reads the scan lists (lstFoundFiles, List11, List12) and replaces List1, List2, List5, List8,
// List3, List6, List13, List7 and searchBoxRows with the catalogue of the files found. Paths keep
// the lister's case, because they are opened later; names are lower-cased. The window's `find`.
// The lists share their text: after it, the scan lists may be emptied and the catalogue stays.
void buildFileCatalogue(CatalogueLists& lists, UnsortedStringList& searchBoxRows);

}  // namespace ravnel
