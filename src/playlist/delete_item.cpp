/*
 * Treats a row that remove() refuses the same as having no current row.
 */
#include "playlist/delete_item.h"

namespace ravnel {

DeleteOutcome DeleteItem(PlaylistColumns& playlist) {
  const int row = playlist.List9.currentRow();
  if (row == StringList::kNoRow || !playlist.remove(row)) return DeleteOutcome::NothingSelected;
  return DeleteOutcome::Removed;
}

}  // namespace ravnel
