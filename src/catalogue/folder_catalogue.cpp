#include "catalogue/folder_catalogue.h"

#include "catalogue/folder_name.h"
#include "catalogue/tagged_entry.h"
#include "catalogue/text.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace ravnel {

void findFolders(CatalogueLists& l, StringList& searchBoxRows) {
  for (RowList* list : std::initializer_list<RowList*>{&l.List80, &l.List50, &l.List131, &l.List130, &l.List60,
                                                       &searchBoxRows}) {
    list->clear();
  }

  const int files = std::min(l.lstFoundFiles.count(), l.List11.count());
  std::vector<std::string> folderNames;
  std::vector<std::string> taggedNames;
  std::vector<std::string> taggedPaths;
  taggedPaths.reserve(static_cast<std::size_t>(files));
  for (int k = 0; k < files; ++k) {
    const int arrival = k + 1;
    std::string folder = withoutTrailingSeparator(l.List11.at(k));
    // The walk lists one folder's files together, so each folder is one run of equal rows.
    // Equal means byte for byte: on a case-sensitive disk Rock and rock are two folders.
    if (k == 0 || folder != l.List80.at(k - 1)) {
      std::string name = lowerCase(lastComponent(folder));
      taggedNames.push_back(composeTagged(name, kFolderTag, arrival));
      folderNames.push_back(std::move(name));
    }
    taggedPaths.push_back(composeTagged(folder, kFileTag, arrival));
    l.List80.append(std::move(folder));
    l.List50.append(std::to_string(arrival));
  }

  l.List130.assign(std::move(taggedNames));
  l.List131.assign(std::move(folderNames));
  for (const std::string& name : l.List131.rows()) searchBoxRows.append(name);
  l.List60.assign(std::move(taggedPaths));
}

}  // namespace ravnel
