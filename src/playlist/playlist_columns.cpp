#include "playlist/playlist_columns.h"

#include <utility>

namespace ravnel {

bool PlaylistColumns::append(std::string name, std::string path, std::string folder) {
  if (full()) return false;
  List9.append(std::move(name));
  Path1.append(std::move(path));
  Dirpath.append(std::move(folder));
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
