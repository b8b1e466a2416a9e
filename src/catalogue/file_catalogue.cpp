#include "catalogue/file_catalogue.h"

#include "catalogue/folder_name.h"
#include "catalogue/tagged_entry.h"
#include "catalogue/text.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace ravnel {

void find(CatalogueLists& l, StringList& searchBoxRows) {
  // The builder owns its output: stale rows would shift every arrival number.
  for (RowList* list : std::initializer_list<RowList*>{&l.List1, &l.List2, &l.List5, &l.List8, &l.List3, &l.List6,
                                                       &l.List13, &l.List7, &searchBoxRows}) {
    list->clear();
  }

  // Only rows present in all three scan lists describe a whole file.
  const int files = std::min({l.lstFoundFiles.count(), l.List11.count(), l.List12.count()});
  std::vector<std::string> tagged;
  tagged.reserve(static_cast<std::size_t>(files));
  for (int k = 0; k < files; ++k) {
    const int arrival = k + 1;
    std::string name = lowerCase(l.List12.at(k));
    l.List8.append(withoutTrailingSeparator(l.List11.at(k)));
    l.List5.append(std::to_string(arrival));
    l.List1.append(l.lstFoundFiles.at(k));
    tagged.push_back(composeTagged(name, kFileTag, arrival));
    l.List2.append(std::move(name));
  }

  l.List6.assign(std::move(tagged));
  // List6 orders by name first, and rows of equal name are equal in List3, so List3 is List6's
  // names in List6's order: already sorted, it is taken without a second sort.
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(l.List6.count()));
  for (const std::string& row : l.List6.rows()) names.emplace_back(readTagged(row, kFileTag)->name);
  l.List3.assign(std::move(names));
  // List7 has List3's order rule, so it takes List3's rows as they are.
  l.List7 = l.List3;
  for (const std::string& name : l.List3.rows()) {
    l.List13.append(name);
    searchBoxRows.append(name);
  }
}

}  // namespace ravnel
