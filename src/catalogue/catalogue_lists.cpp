/*
 * Keeps one table of the hidden lists and what each of two commands does to them, and turns a
 * catalogue row into a scan row. Both emptying functions loop over everyList, so a list's row
 * there decides what happens to it.
 */
#include "catalogue/catalogue_lists.h"

#include <optional>

namespace ravnel {

// The rows point into lists, so the result must not outlive it.
std::vector<NamedList> everyList(CatalogueLists& lists) {
  constexpr bool emptied = true, kept = false;
  // Each row: the name, the list, then what "Add Files" and what "Add Folders" do to it.
  return {
      {"lstFoundFiles", &lists.lstFoundFiles, emptied, emptied},
      {"List11", &lists.List11, emptied, emptied},
      {"List12", &lists.List12, emptied, kept},
      {"List1", &lists.List1, emptied, emptied},
      {"List2", &lists.List2, emptied, kept},
      {"List5", &lists.List5, emptied, kept},
      {"List8", &lists.List8, emptied, kept},
      {"List3", &lists.List3, emptied, kept},
      {"List6", &lists.List6, emptied, kept},
      {"List13", &lists.List13, emptied, emptied},
      {"List7", &lists.List7, emptied, kept},
      {"List80", &lists.List80, kept, emptied},
      {"List50", &lists.List50, kept, emptied},
      {"List131", &lists.List131, emptied, emptied},
      {"List130", &lists.List130, kept, emptied},
      {"List60", &lists.List60, kept, emptied},
  };
}

void emptyForAddFiles(CatalogueLists& lists) {
  for (const NamedList& named : everyList(lists))
    if (named.emptiedByAddFiles) named.list->clear();
}

void emptyForAddFolders(CatalogueLists& lists) {
  for (const NamedList& named : everyList(lists))
    if (named.emptiedByAddFolders) named.list->clear();
}

// A List6 row of song----7 has arrival 7, so the result is 6, counted from zero. The range check
// comes first, so at() is not called with a row outside the list.
std::optional<int> fileRowOf(const CatalogueLists& lists, int row) {
  if (row < 0 || row >= lists.List6.count()) return std::nullopt;
  const std::optional<TaggedEntry> entry = readTagged(lists.List6.at(row), kFileTag);
  if (!entry) return std::nullopt;
  const std::optional<int> arrival = arrivalValue(entry->arrival);
  if (!arrival) return std::nullopt;
  return *arrival - 1;
}

}  // namespace ravnel
