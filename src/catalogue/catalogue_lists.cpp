#include "catalogue/catalogue_lists.h"

#include <initializer_list>

namespace ravnel {
namespace {

void clearAll(std::initializer_list<RowList*> lists) {
  for (RowList* list : lists) list->clear();
}

}  // namespace

void emptyForAddFiles(CatalogueLists& l) {
  clearAll({&l.lstFoundFiles, &l.List1, &l.List2, &l.List3, &l.List5, &l.List6, &l.List7, &l.List8, &l.List11,
            &l.List12, &l.List13, &l.List131});
}

void emptyForAddFolders(CatalogueLists& l) {
  clearAll({&l.lstFoundFiles, &l.List1, &l.List11, &l.List13, &l.List50, &l.List60, &l.List80, &l.List130,
            &l.List131});
}

}  // namespace ravnel
