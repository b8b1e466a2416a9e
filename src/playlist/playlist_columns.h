#pragma once
// The playlist: the name shown, the full path handed to the player, and the folder, row-parallel.
// Change them only through append and remove, which touch all three or none.
#include "catalogue/string_list.h"

#include <string>

namespace ravnel {

struct PlaylistColumns {
  UnsortedStringList List9;  // visible; its current row is the playlist's selection
  UnsortedStringList Path1;
  UnsortedStringList Dirpath;  // no trailing separator

  int count() const { return List9.count(); }
  bool full() const { return List9.full() || Path1.full() || Dirpath.full(); }
  // How many more rows it takes.
  int room() const { return full() ? 0 : StringList::kMaxRows - count(); }

  // False, with nothing added, when any column is full.
  bool append(const std::string& name, const std::string& path, const std::string& folder);
  // Removes row r from Dirpath, Path1 and List9, in that order; List9 has no current row after.
  // False, with nothing removed, when r is not a row.
  bool remove(int row);
};

}  // namespace ravnel
