#include "catalogue/catalogue_lists.h"

#include <initializer_list>
#include <optional>

namespace ravnel {
namespace {

void clearAll(std::initializer_list<StringList*> lists) {
  for (StringList* list : lists) list->clear();
}

}  // namespace

void emptyForAddFiles(CatalogueLists& lists) {
  clearAll({&lists.lstFoundFiles, &lists.List1, &lists.List2, &lists.List3, &lists.List5, &lists.List6, &lists.List7,
            &lists.List8, &lists.List11, &lists.List12, &lists.List13, &lists.List131});
}

void emptyForAddFolders(CatalogueLists& lists) {
  clearAll({&lists.lstFoundFiles, &lists.List1, &lists.List11, &lists.List13, &lists.List50, &lists.List60,
            &lists.List80, &lists.List130, &lists.List131});
}

std::optional<int> fileRowOf(const CatalogueLists& lists, int row) {
  if (row < 0 || row >= lists.List6.count()) return std::nullopt;
  const std::optional<TaggedEntry> entry = readTagged(lists.List6.at(row), kFileTag);
  if (!entry) return std::nullopt;
  const std::optional<int> arrival = arrivalValue(entry->arrival);
  if (!arrival) return std::nullopt;
  return *arrival - 1;
}

}  // namespace ravnel
