#include "catalogue/folder_catalogue.h"

#include "text/paths.h"
#include "catalogue/tagged_entry.h"
#include "text/letter_case.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ravnel {

void buildFolderCatalogue(CatalogueLists& lists, UnsortedStringList& searchBoxRows) {
  for (StringList* list : std::initializer_list<StringList*>{&lists.List80, &lists.List50, &lists.List131,
                                                             &lists.List130, &lists.List60, &searchBoxRows}) {
    list->clear();
  }

  const int files = std::min(lists.lstFoundFiles.count(), lists.List11.count());
  // The catalogue's own text: one "name??????????n" row per folder (List130; List131 and the
  // search box view its names) and one "path----n" row per file (List60; List50 views its number).
  // List80 views List11's rows without their trailing separator.
  auto text = std::make_shared<RowText>();
  for (StringList* list : std::initializer_list<StringList*>{&lists.List50, &lists.List130, &lists.List60})
    list->shareText(text);
  lists.List80.shareText(lists.List11);

  std::vector<std::string_view> taggedNames;
  std::vector<std::string_view> taggedPaths;
  taggedPaths.reserve(static_cast<std::size_t>(files));
  std::string name;
  for (int k = 0; k < files; ++k) {
    const int arrival = k + 1;
    const std::string_view folder = withoutTrailingSeparatorView(lists.List11.at(k));
    // The walk lists one folder's files together, so each folder is one run of equal rows.
    // Equal means byte for byte: on a case-sensitive disk Rock and rock are two folders.
    if (k == 0 || folder != lists.List80.at(k - 1)) {
      lowerCaseInto(lastComponentView(folder), name);
      taggedNames.push_back(storeTagged(*text, name, kFolderTag, arrival).whole);
    }
    const TaggedView path = storeTagged(*text, folder, kFileTag, arrival);
    taggedPaths.push_back(path.whole);
    lists.List80.appendShared(folder);
    lists.List50.appendShared(path.arrival);
  }

  lists.List130.assignShared(std::move(taggedNames));
  // As in the file catalogue: List131 is List130's names in List130's order.
  lists.List131.assignNamesOf(lists.List130);
  searchBoxRows.assignShared(lists.List131);
  lists.List60.assignShared(std::move(taggedPaths));
}

}  // namespace ravnel
