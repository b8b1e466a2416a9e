#include "catalogue/file_catalogue.h"

#include "text/paths.h"
#include "catalogue/tagged_entry.h"
#include "text/letter_case.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ravnel {

void buildFileCatalogue(CatalogueLists& lists, UnsortedStringList& searchBoxRows) {
  // The builder owns its output: stale rows would shift every arrival number.
  for (StringList* list :
       std::initializer_list<StringList*>{&lists.List1, &lists.List2, &lists.List5, &lists.List8, &lists.List3,
                                          &lists.List6, &lists.List13, &lists.List7, &searchBoxRows}) {
    list->clear();
  }

  // Only rows present in all three scan lists describe a whole file.
  const int files = std::min({lists.lstFoundFiles.count(), lists.List11.count(), lists.List12.count()});
  // The catalogue's own text is one tagged row per file, "name----n": List2 views its name part,
  // List5 its number, List6 the whole; List3, List7, List13 and the search box view List6's names.
  auto text = std::make_shared<RowText>();
  for (StringList* list : std::initializer_list<StringList*>{&lists.List2, &lists.List5, &lists.List6})
    list->shareText(text);
  // Paths and folders are the scan's own text: List1 is lstFoundFiles as it stands, List8 views
  // List11's rows without their trailing separator.
  lists.List1.assignShared(lists.lstFoundFiles, files);
  lists.List8.shareText(lists.List11);

  std::vector<std::string_view> tagged;
  tagged.reserve(static_cast<std::size_t>(files));
  std::string name;
  for (int k = 0; k < files; ++k) {
    lowerCaseInto(lists.List12.at(k), name);
    const TaggedView row = storeTagged(*text, name, kFileTag, k + 1);
    lists.List8.appendShared(withoutTrailingSeparatorView(lists.List11.at(k)));
    lists.List2.appendShared(row.name);
    lists.List5.appendShared(row.arrival);
    tagged.push_back(row.whole);
  }

  lists.List6.assignShared(std::move(tagged));
  // List6 orders by name first, and rows of equal name are equal in List3, so List3 is List6's
  // names in List6's order, without a second sort.
  lists.List3.assignNamesOf(lists.List6);
  // List7 has List3's order rule, so it takes List3's rows as they are.
  lists.List7 = lists.List3;
  lists.List13.assignShared(lists.List3);
  searchBoxRows.assignShared(lists.List3);
}

}  // namespace ravnel
