#include "playlist/tracking.h"

#include "text/paths.h"

#include <algorithm>

namespace ravnel {
namespace {

// The label for catalogue row j, or nothing when any step of the way fails.
std::optional<std::string> labelForRow(const CatalogueLists& l, int j) {
  const std::optional<int> row = fileRowOf(l, j);
  if (!row || *row >= l.List8.count()) return std::nullopt;
  const std::string_view folder = l.List8.at(*row);
  if (folder.empty() || withoutTrailingSeparatorView(folder) == withoutTrailingSeparatorView(l.fileScanRoot)) {
    return std::nullopt;
  }
  return folderLabel(folder);
}

}  // namespace

std::optional<std::string> trackedFolderLabel(const CatalogueLists& l, std::string_view text) {
  // Rows equal to the text sit together in List7's order, so a binary search finds them all; the
  // label is that of the last one that can be shown.
  const StringList::Rows& rows = l.List7.rows();
  const auto less = [&l](std::string_view a, std::string_view b) { return l.List7.less(a, b); };
  const auto [first, last] = std::equal_range(rows.begin(), rows.end(), text, less);
  const int begin = static_cast<int>(first - rows.begin());
  const int end = std::min(static_cast<int>(last - rows.begin()), l.List3.count());
  for (int j = end - 1; j >= begin; --j) {
    if (rows[static_cast<std::size_t>(j)] != text) continue;
    if (std::optional<std::string> label = labelForRow(l, j)) return label;
  }
  return std::nullopt;
}

}  // namespace ravnel
