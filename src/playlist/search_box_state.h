#pragma once
// The search box as the logic sees it: its rows, its current row (rows.currentRow()) and the text
// of its edit field. The widget mirrors this state both ways.
#include "catalogue/string_list.h"

#include <string>

namespace ravnel {

struct SearchBoxState {
  UnsortedStringList rows;
  std::string text;

  // Makes row current and shows its text in the edit field, as a combo box does.
  void select(int row) {
    rows.setCurrentRow(row);
    if (rows.currentRow() != StringList::kNoRow) text = rows.at(row);
  }
};

}  // namespace ravnel
