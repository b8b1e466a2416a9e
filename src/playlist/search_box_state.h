#pragma once
// The search box as the logic sees it: its rows, its current row (rows.currentRow()) and the text
// of its edit field. The widget mirrors this state both ways.
#include "catalogue/string_list.h"

#include <string>
#include <string_view>

namespace ravnel {

// The first row that starts with text, ignoring case, in rows sorted case-insensitively; or kNoRow.
int firstRowStartingWith(const StringList& sortedRows, std::string_view text);

struct SearchBoxState {
  UnsortedStringList rows;
  std::string text;

  // Makes row current and shows its text in the edit field, as a combo box does.
  void select(int row) {
    rows.setCurrentRow(row);
    if (rows.currentRow() != StringList::kNoRow) text = rows.at(row);
  }
  // After the user typed: the list follows to the first row the text begins, leaving the text as
  // typed; with no text, or no row that begins so, no row is current.
  void follow() { rows.setCurrentRow(text.empty() ? StringList::kNoRow : firstRowStartingWith(rows, text)); }
};

}  // namespace ravnel
