#include "playlist/playlist_columns.h"

namespace ravnel {

bool PlaylistColumns::append(const std::string& name, const std::string& path, const std::string& folder) {
  if (full()) return false;
  List9.append(name);
  Path1.append(path);
  Dirpath.append(folder);
  return true;
}

bool PlaylistColumns::remove(int row) {
  if (row < 0 || row >= List9.count() || row >= Path1.count() || row >= Dirpath.count()) return false;
  Dirpath.remove(row);
  Path1.remove(row);
  List9.remove(row);
  return true;
}

}  // namespace ravnel
