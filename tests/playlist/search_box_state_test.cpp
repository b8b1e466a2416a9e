#include "playlist/search_box_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ravnel {
namespace {

// The rows as the catalogue builders leave them: sorted ignoring case.
SearchBoxState boxOf(const std::vector<std::string>& rows) {
  SortedStringList sorted;
  sorted.assign(rows);
  SearchBoxState box;
  box.rows.assignShared(sorted);
  return box;
}

TEST(SearchBoxState, ListFollowsToTheFirstRowTheTypedTextBegins) {
  const SearchBoxState rows =
      boxOf({"rock classics", "Beta band", "delta", "Rocks", "rock", "beta", "straße", "Ärger", "Ärger"});
  struct Probe {
    std::string typed;
    std::optional<std::string> current;  // the current row's text, none when no row is current
  };
  const Probe probes[] = {
      {"", std::nullopt},           // nothing typed
      {"a", std::nullopt},          // sorts before every row
      {"BE", "beta"},               // the first of two that begin so, whatever the case
      {"beta ", "Beta band"},       //
      {"c", std::nullopt},          // sorts between two rows and begins neither
      {"d", "delta"},               //
      {"deltas", std::nullopt},     // longer than the row it would follow
      {"roc", "rock"},              //
      {"rock c", "rock classics"},  //
      {"ROCKS", "Rocks"},           //
      {"rockz", std::nullopt},      // between "Rocks" and "straße"
      {"STRASS", "straße"},         // as the letters fold
      {"zzz", std::nullopt},        // between "straße" and "Ärger"
      {"är", "Ärger"},              // the first of equal rows
      {"ö", std::nullopt},          // sorts after every row
  };
  for (const Probe& probe : probes) {
    SearchBoxState box = rows;
    box.rows.setCurrentRow(2);
    box.text = probe.typed;
    box.follow();
    EXPECT_EQ(box.text, probe.typed) << "the typed text stays as typed";
    const int row = box.rows.currentRow();
    if (!probe.current) {
      EXPECT_EQ(row, StringList::kNoRow) << '"' << probe.typed << "\" made row " << row << " current";
      continue;
    }
    ASSERT_NE(row, StringList::kNoRow) << '"' << probe.typed << '"';
    EXPECT_EQ(box.rows.at(row), *probe.current) << '"' << probe.typed << '"';
    if (row > 0) {
      EXPECT_NE(box.rows.at(row - 1), box.rows.at(row)) << "not the first of equal rows";
    }
  }
}

}  // namespace
}  // namespace ravnel
