#pragma once
// The Delete key in the playlist: removes the selected entry from all three columns.
#include "playlist/playlist_columns.h"

#include <string_view>

namespace ravnel {

inline constexpr std::string_view kSelectAnItemMessage = "You should select an item";

enum class DeleteOutcome {
  Removed,
  NothingSelected,  // show kSelectAnItemMessage; nothing changed
};

// Removes List9's current row; the playlist has no current row afterwards. Playback is not
// touched: the playing file goes on and the stored playing row keeps its number.
DeleteOutcome DeleteItem(PlaylistColumns& playlist);

}  // namespace ravnel
