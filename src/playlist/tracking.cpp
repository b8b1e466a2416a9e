#include "playlist/tracking.h"

#include "text/paths.h"

#include <algorithm>

namespace ravnel {
namespace {

// The label for catalogue row j, or nothing when any step of the way fails.
std::optional<std::string> labelForRow(const CatalogueLists& lists, int j) {
  const std::optional<int> row = fileRowOf(lists, j);
  if (!row || *row >= lists.List8.count()) return std::nullopt;
  const std::string_view folder = lists.List8.at(*row);
  if (folder.empty() || withoutTrailingSeparatorView(folder) == withoutTrailingSeparatorView(lists.fileScanRoot)) {
    return std::nullopt;
  }
  return folderLabel(folder);
}

}  // namespace

std::optional<std::string> trackedFolderLabel(const CatalogueLists& lists, std::string_view text) {
  // Rows equal to the text sit together in List7's order, so a binary search finds them all; the
  // label is that of the last one that can be shown.
  const StringList::Rows& rows = lists.List7.rows();
  const auto less = [&lists](std::string_view a, std::string_view b) { return lists.List7.less(a, b); };
  const auto [first, last] = std::equal_range(rows.begin(), rows.end(), text, less);
  const int begin = static_cast<int>(first - rows.begin());
  const int end = std::min(static_cast<int>(last - rows.begin()), lists.List3.count());
  for (int j = end - 1; j >= begin; --j) {
    if (rows[static_cast<std::size_t>(j)] != text) continue;
    if (std::optional<std::string> label = labelForRow(lists, j)) return label;
  }
  return std::nullopt;
}

}  // namespace ravnel
