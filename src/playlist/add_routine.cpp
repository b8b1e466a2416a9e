#include "playlist/add_routine.h"

#include "text/paths.h"
#include "catalogue/tagged_entry.h"
#include "text/letter_case.h"

#include <optional>
#include <string>

namespace ravnel {
namespace {

AddOutcome added(int rows) { return rows > 0 ? AddOutcome{AddStatus::Added, rows} : AddOutcome{}; }

}  // namespace

AddOutcome addToPlaylist(std::string_view searchMode, const CatalogueLists& lists, SearchBoxState& searchBox,
                         FolderLister& lister, PlaylistColumns& playlist) {
  if (searchMode == "dir") return addFolder(lists, searchBox, lister, playlist);
  return addFile(lists, searchBox, playlist);
}

AddOutcome addFile(const CatalogueLists& l, SearchBoxState& searchBox, PlaylistColumns& playlist) {
  const std::string wanted = lowerCase(searchBox.text);
  for (int j = 0; j < l.List3.count(); ++j) {
    const std::string_view name = l.List3.at(j);
    if (lowerCase(name) != wanted) continue;
    searchBox.select(j);
    // One file per run: the first matching row, even if its catalogue rows turn out unusable.
    const std::optional<int> row = fileRowOf(l, j);
    if (!row || *row >= l.List1.count() || *row >= l.List8.count()) return {};
    return added(playlist.append(std::string(name), std::string(l.List1.at(*row)), std::string(l.List8.at(*row))) ? 1
                                                                                                                  : 0);
  }
  if (l.List3.empty()) return {};
  return {AddStatus::NotInList, 0};
}

AddOutcome addFolder(const CatalogueLists& l, SearchBoxState& searchBox, FolderLister& lister,
                     PlaylistColumns& playlist) {
  const std::string wanted = lowerCase(searchBox.text);
  for (int i = 0; i < searchBox.rows.count(); ++i) {
    if (lowerCase(searchBox.rows.at(i)) == wanted) {
      searchBox.select(i);
      break;
    }
  }
  const int i = searchBox.rows.currentRow();
  if (i == StringList::kNoRow || i >= l.List130.count()) return {};
  const std::optional<TaggedEntry> folderEntry = readTagged(l.List130.at(i), kFolderTag);
  if (!folderEntry) return {};

  int rows = 0;
  for (const std::string_view row : l.List60.rows()) {
    const std::optional<TaggedEntry> fileEntry = readTagged(row, kFileTag);
    if (!fileEntry || fileEntry->arrival != folderEntry->arrival) continue;
    const std::string folder(fileEntry->name);
    const std::optional<FolderFiles> files = lister.mp3Files(folder);
    if (!files) continue;  // removed or moved since the scan
    const std::string& listed = files->path.empty() ? folder : files->path;
    const std::string dirpath = withoutTrailingSeparator(listed);
    for (const std::string& name : files->names) {
      if (!playlist.append(name, joinPath(listed, name), dirpath)) return added(rows);
      ++rows;
    }
  }
  return added(rows);
}

}  // namespace ravnel
