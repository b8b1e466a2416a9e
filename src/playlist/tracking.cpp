#include "playlist/tracking.h"

#include "catalogue/folder_name.h"
#include "catalogue/tagged_entry.h"

#include <algorithm>

namespace ravnel {
namespace {

// The label for catalogue row j, or nothing when any step of the way fails.
std::optional<std::string> labelForRow(const CatalogueLists& l, int j) {
  if (j >= l.List6.count()) return std::nullopt;
  const std::optional<TaggedEntry> entry = readTagged(l.List6.at(j), kFileTag);
  if (!entry) return std::nullopt;
  const std::optional<int> arrival = arrivalValue(entry->arrival);
  if (!arrival || *arrival > l.List8.count()) return std::nullopt;
  const std::string& folder = l.List8.at(*arrival - 1);
  if (folder.empty() || withoutTrailingSeparator(folder) == withoutTrailingSeparator(l.fileScanRoot)) {
    return std::nullopt;
  }
  return folderLabel(folder);
}

}  // namespace

std::optional<std::string> trackedFolderLabel(const CatalogueLists& l, std::string_view text) {
  // Rows equal to the text sit together in List7's order, so a binary search finds them all; the
  // label is that of the last one that can be shown.
  const std::vector<std::string>& rows = l.List7.rows();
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
