/*
 * Turns the search box's text into playlist rows, by way of the catalogue's lists. The file branch
 * looks up one name and appends it in the same call. The folder branch runs in three steps: the
 * text is resolved to folder paths, each folder is listed, and the listed files are appended. Only
 * the first and last of these touch the search box or the playlist, so the listing between them
 * needs just the paths and the lister.
 */
#include "playlist/add_routine.h"

#include "text/paths.h"
#include "catalogue/scan_command.h"
#include "catalogue/tagged_entry.h"
#include "playlist/cannot_open.h"
#include "text/letter_case.h"

#include <optional>
#include <string>

namespace ravnel {
namespace {

// No rows gives the default outcome, so Added always comes with a count above zero.
AddOutcome added(int rows) { return rows > 0 ? AddOutcome{AddStatus::Added, rows} : AddOutcome{}; }

}  // namespace

std::string notAddedMessage(int count) {
  return count == 1 ? std::string("1 file was not added: the playlist is full")
                    : std::to_string(count) + " files were not added: the playlist is full";
}

std::string folderNotAnsweringMessage(const std::string& folder, int seconds) {
  const std::string name = lastComponent(folder);
  // A folder without a last component is shown by its whole path.
  return cannotOpen(name.empty() ? folder : name,
                    "the folder has not answered for " + std::to_string(seconds) + " seconds");
}

AddOutcome addToPlaylist(std::string_view searchMode, const CatalogueLists& lists, SearchBoxState& searchBox,
                         FolderLister& lister, PlaylistColumns& playlist) {
  if (addsFolders(searchMode)) return addFolder(lists, searchBox, lister, playlist);
  return addFile(lists, searchBox, playlist);
}

AddOutcome addFile(const CatalogueLists& lists, SearchBoxState& searchBox, PlaylistColumns& playlist) {
  const std::string wanted = lowerCase(searchBox.text);
  for (int j = 0; j < lists.List3.count(); ++j) {
    const std::string_view name = lists.List3.at(j);
    if (lowerCase(name) != wanted) continue;
    searchBox.select(j);
    // One file per run: the first matching row, even if its catalogue rows turn out unusable.
    const std::optional<int> row = fileRowOf(lists, j);
    // j counts rows of List3; List1 and List8 are read at the row fileRowOf gives, so that row is
    // checked against both.
    if (!row || *row >= lists.List1.count() || *row >= lists.List8.count()) return {};
    if (playlist.append(std::string(name), std::string(lists.List1.at(*row)), std::string(lists.List8.at(*row))))
      return added(1);
    // The playlist refused the row: the status stays Nothing and the one file is reported through
    // notAdded.
    return {AddStatus::Nothing, 0, 1};
  }
  // An empty list is no mismatch; NotInList means there were names and none of them matched.
  if (lists.List3.empty()) return {};
  return {AddStatus::NotInList, 0};
}

std::vector<std::string> foldersToAdd(const CatalogueLists& lists, SearchBoxState& searchBox) {
  const std::string wanted = lowerCase(searchBox.text);
  for (int i = 0; i < searchBox.rows.count(); ++i) {
    if (lowerCase(searchBox.rows.at(i)) == wanted) {
      searchBox.select(i);
      break;
    }
  }
  // The box's row also indexes List130, whose length is checked separately.
  const int i = searchBox.rows.currentRow();
  if (i == StringList::kNoRow || i >= lists.List130.count()) return {};
  const std::optional<TaggedEntry> folderEntry = readTagged(lists.List130.at(i), kFolderTag);
  if (!folderEntry) return {};

  std::vector<std::string> folders;
  for (const std::string_view row : lists.List60.rows()) {
    const std::optional<TaggedEntry> fileEntry = readTagged(row, kFileTag);
    // The folder is matched by its arrival value, not its name; several rows may share it.
    if (fileEntry && fileEntry->arrival == folderEntry->arrival) folders.emplace_back(fileEntry->name);
  }
  return folders;
}

std::vector<std::optional<FolderFiles>> listFolders(const std::vector<std::string>& folders, FolderLister& lister) {
  std::vector<std::optional<FolderFiles>> listed;
  listed.reserve(folders.size());
  // A failed listing keeps its empty slot, because appendListedFolders pairs folders and listings
  // by index.
  for (const std::string& folder : folders) listed.push_back(lister.mp3Files(folder));
  return listed;
}

AddOutcome appendListedFolders(const std::vector<std::string>& folders,
                               const std::vector<std::optional<FolderFiles>>& listed, PlaylistColumns& playlist) {
  int rows = 0;
  int left = 0;
  for (std::size_t f = 0; f < folders.size() && f < listed.size(); ++f) {
    if (!listed[f]) continue;  // removed or moved since the scan
    const FolderFiles& files = *listed[f];
    const std::string& path = files.path.empty() ? folders[f] : files.path;
    const std::string dirpath = withoutTrailingSeparator(path);
    for (const std::string& name : files.names) {
      // After the first refusal nothing more is tried, so the rows added are an unbroken run from
      // the start. With room for 2 of 3 files, rows ends at 2 and left at 1.
      if (left > 0 || !playlist.append(name, joinPath(path, name), dirpath))
        ++left;
      else
        ++rows;
    }
  }
  // The status follows the added rows alone: if none fitted it is Nothing, with notAdded above
  // zero.
  AddOutcome outcome = added(rows);
  outcome.notAdded = left;
  return outcome;
}

AddOutcome addFolder(const CatalogueLists& lists, SearchBoxState& searchBox, FolderLister& lister,
                     PlaylistColumns& playlist) {
  const std::vector<std::string> folders = foldersToAdd(lists, searchBox);
  return appendListedFolders(folders, listFolders(folders, lister), playlist);
}

}  // namespace ravnel
