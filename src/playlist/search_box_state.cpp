#include "playlist/search_box_state.h"

#include "text/letter_case.h"

#include <algorithm>

namespace ravnel {

int firstRowStartingWith(const StringList& sortedRows, std::string_view text) {
  const auto& rows = sortedRows.rows();
  // Rows that start with text (ignoring case) are contiguous and begin where text itself would sort.
  const auto first = std::lower_bound(rows.begin(), rows.end(), text, [](std::string_view row, std::string_view t) {
    return compareIgnoringCase(row, t) < 0;
  });
  if (first == rows.end() || !startsWithIgnoringCase(*first, text)) return StringList::kNoRow;
  return static_cast<int>(first - rows.begin());
}

}  // namespace ravnel
