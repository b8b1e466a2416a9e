#pragma once
// "Add to Playlist" (also Enter or a double-click in the search box): appends the file named in the
// search box, or every MP3 file of the folder named there, to the playlist.
#include "catalogue/catalogue_lists.h"
#include "playlist/folder_lister.h"
#include "playlist/playlist_columns.h"
#include "playlist/search_box_state.h"

#include <string_view>

namespace ravnel {

inline constexpr std::string_view kNotInListMessage = "This filename is not shown in the list";

enum class AddStatus {
  Added,      // rowsAdded rows were appended
  NotInList,  // show kNotInListMessage and give the focus back to the search box
  Nothing,    // nothing added, nothing to tell the user
};

struct AddOutcome {
  AddStatus status = AddStatus::Nothing;
  int rowsAdded = 0;

  bool operator==(const AddOutcome&) const = default;
};

// The folder branch when searchMode is "dir", the file branch otherwise (also before any scan).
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

}  // namespace ravnel
