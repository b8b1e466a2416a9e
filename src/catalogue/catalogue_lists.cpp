#include "catalogue/catalogue_lists.h"

#include <initializer_list>
#include <optional>

namespace ravnel {
namespace {

void clearAll(std::initializer_list<StringList*> lists) {
  for (StringList* list : lists) list->clear();
}

}  // namespace

void emptyForAddFiles(CatalogueLists& l) {
  clearAll({&l.lstFoundFiles, &l.List1, &l.List2, &l.List3, &l.List5, &l.List6, &l.List7, &l.List8, &l.List11,
            &l.List12, &l.List13, &l.List131});
}

void emptyForAddFolders(CatalogueLists& l) {
  clearAll({&l.lstFoundFiles, &l.List1, &l.List11, &l.List13, &l.List50, &l.List60, &l.List80, &l.List130, &l.List131});
}

std::optional<int> fileRowOf(const CatalogueLists& l, int row) {
  if (row < 0 || row >= l.List6.count()) return std::nullopt;
  const std::optional<TaggedEntry> entry = readTagged(l.List6.at(row), kFileTag);
  if (!entry) return std::nullopt;
  const std::optional<int> arrival = arrivalValue(entry->arrival);
  if (!arrival) return std::nullopt;
  return *arrival - 1;
}

}  // namespace ravnel
