#pragma once
// "Add to Playlist" (also Enter or a double-click in the search box): appends the file named in the
// search box, or every MP3 file of the folder named there, to the playlist.
#include "catalogue/catalogue_lists.h"
#include "playlist/folder_lister.h"
#include "playlist/playlist_columns.h"
#include "playlist/search_box_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

inline constexpr std::string_view kNotInListMessage = "This filename is not shown in the list";

// The status line's word on files left out because the playlist holds as many rows as it can.
std::string notAddedMessage(int count);
// The status line's word on a folder whose listing has not answered after `seconds`.
std::string folderNotAnsweringMessage(const std::string& folder, int seconds);

enum class AddStatus {
  Added,      // rowsAdded rows were appended
  NotInList,  // show kNotInListMessage and give the focus back to the search box
  Nothing,    // nothing added, nothing to tell the user
};

struct AddOutcome {
  AddStatus status = AddStatus::Nothing;
  int rowsAdded = 0;
  int notAdded = 0;  // files left out because the playlist is full

  bool operator==(const AddOutcome&) const = default;
};

// The folder branch after "Add Folders", the file branch otherwise (also before any scan).
AddOutcome addToPlaylist(std::string_view searchMode, const CatalogueLists& lists, SearchBoxState& searchBox,
                         FolderLister& lister, PlaylistColumns& playlist);

// The first catalogue file whose name equals the search text, ignoring case. On a match the search
// box selects that row.
AddOutcome addFile(const CatalogueLists& lists, SearchBoxState& searchBox, PlaylistColumns& playlist);

// Every MP3 file the folder named in the search box holds now, listed afresh. The first row equal to
// the text, ignoring case, becomes the search box's current row; with none, its current row as it
// stands names the folder.
AddOutcome addFolder(const CatalogueLists& lists, SearchBoxState& searchBox, FolderLister& lister,
                     PlaylistColumns& playlist);

// addFolder in its three steps, so that the listing (which reads the disk) can run on another
// thread than the other two. The folders whose files are added, in the catalogue's order, after
// the search box has selected the row as addFolder says; none when nothing is to be added.
std::vector<std::string> foldersToAdd(const CatalogueLists& lists, SearchBoxState& searchBox);
// Each folder listed afresh; nothing for one that cannot be listed.
std::vector<std::optional<FolderFiles>> listFolders(const std::vector<std::string>& folders, FolderLister& lister);
// The listed files appended in order, as far as the playlist takes them; the rest are counted.
AddOutcome appendListedFolders(const std::vector<std::string>& folders,
                               const std::vector<std::optional<FolderFiles>>& listed, PlaylistColumns& playlist);

}  // namespace ravnel
