/*
 * Checks the lists of rows under the catalogue: their limit of 32767 rows, removal, copies that
 * share text, and sorted order with and without a separator. A tagged row is a name, a separator
 * and a number, and it is split again at the last separator. A sorted list given that separator
 * orders by the name part first, which keeps it row for row beside a plain sorted list of the same
 * names. Filling a sorted list in one go is compared with inserting the rows one at a time.
 */
#include "catalogue/string_list.h"
#include "catalogue/tagged_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ravnel {
namespace {

// Only the separator is taken from the prototype; its rows play no part.
std::vector<std::string> byInsertion(const SortedStringList& prototype, const std::vector<std::string>& rows) {
  SortedStringList list(prototype.separator());
  for (const auto& row : rows) list.insert(row);
  return std::vector<std::string>(list.rows());
}

TEST(StringList, HoldsAtMost32767Rows) {
  UnsortedStringList list;
  for (int i = 0; i < StringList::kMaxRows; ++i) ASSERT_TRUE(list.append("x"));
  EXPECT_TRUE(list.full());
  EXPECT_FALSE(list.append("one too many"));
  EXPECT_EQ(list.count(), StringList::kMaxRows);

  SortedStringList sorted;
  // Five rows too many make assign return false, yet the list is filled up to the limit rather
  // than left empty.
  EXPECT_FALSE(sorted.assign(std::vector<std::string>(StringList::kMaxRows + 5, "y")));
  EXPECT_EQ(sorted.count(), StringList::kMaxRows);
  EXPECT_FALSE(sorted.insert("z"));
}

TEST(StringList, CurrentRowAndRemoval) {
  UnsortedStringList list;
  for (const char* row : {"a", "b", "c"}) list.append(row);
  EXPECT_EQ(list.currentRow(), StringList::kNoRow);
  list.setCurrentRow(1);
  EXPECT_EQ(list.currentRow(), 1);
  // Three rows have indexes 0 to 2, so 3 clears the current row instead of leaving it at 1.
  list.setCurrentRow(3);
  EXPECT_EQ(list.currentRow(), StringList::kNoRow);
  list.setCurrentRow(0);
  // Removing the current row leaves none current; the choice does not pass to "b", which moves up
  // into index 0.
  list.remove(0);
  EXPECT_EQ(list.rows(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(list.currentRow(), StringList::kNoRow);
  list.remove(7);  // out of range: nothing happens
  EXPECT_EQ(list.count(), 2);
}

TEST(StringList, CopyKeepsItsRowsWhenTheOriginalChangesOrGoes) {
  // Held by pointer so that the original can be destroyed before the copy is read.
  auto original = std::make_unique<UnsortedStringList>();
  for (const char* row : {"/media/ann/MUSIC/one long folder name/", "/media/ann/MUSIC/another long folder name/"})
    original->append(row);
  const UnsortedStringList copy = *original;
  original->append("a third row, written after the copy was made");
  original->remove(0);
  original.reset();
  EXPECT_EQ(copy.rows(), (std::vector<std::string>{"/media/ann/MUSIC/one long folder name/",
                                                   "/media/ann/MUSIC/another long folder name/"}));
}

TEST(StringList, RowsLeftAfterManyRemovalsReadAsTheyWere) {
  // Removing rows leaves their text behind until the list makes room; what is left must not move.
  UnsortedStringList list;
  std::vector<std::string> expected;
  for (int i = 0; i < 6000; ++i) {
    const std::string row = "/home/ann/Music/row number " + std::to_string(i) + ".mp3";
    list.append(row);
    if (i % 3 == 0) expected.push_back(row);
  }
  // Going from the last row to the first keeps each row still to be visited at index i; from the
  // front, every removal would shift the rows after it.
  for (int i = 5999; i >= 0; --i)
    if (i % 3 != 0) list.remove(i);
  EXPECT_EQ(list.rows(), expected);
  list.append("after");
  EXPECT_EQ(list.rows().back(), "after");
}

TEST(StringList, ViewsOfRowsStillHeldOutlastManyRemovalsAndRemovedRowsGiveTheirRoomBack) {
  UnsortedStringList list;
  const auto rowText = [](int i) { return "/home/ann/Music/row number " + std::to_string(i) + ".mp3"; };
  for (int i = 0; i < 20000; ++i) list.append(rowText(i));
  const std::size_t before = list.ownTextBytes();
  // Both views are taken before 19500 of the 20000 rows are removed, and both belong to rows that
  // stay.
  const std::string_view first = list.at(0), last = list.at(499);
  auto copy = std::make_unique<UnsortedStringList>(list);
  while (list.count() > 501) list.remove(list.count() - 1);
  // A copy shares the text: what the list removed is still the copy's to read.
  EXPECT_EQ(copy->at(19999), rowText(19999));
  // The list is down to 501 rows, but its text is not given back while the copy shares it.
  EXPECT_EQ(list.ownTextBytes(), before);
  copy.reset();
  // Row 500 was kept for this moment: room is made during a removal, so one has to follow the end
  // of the copy.
  list.remove(500);
  EXPECT_EQ(first, rowText(0));
  EXPECT_EQ(last, rowText(499));
  ASSERT_EQ(list.count(), 500);
  for (int row = 0; row < list.count(); ++row) ASSERT_EQ(list.at(row), rowText(row)) << row;
  // The rows left and the chunk being written, about a tenth of what the whole list took.
  EXPECT_LT(list.ownTextBytes(), before / 5);
  list.append("after");
  EXPECT_EQ(list.rows().back(), "after");
}

TEST(SortedStringList, PlainOrderIsCaseInsensitive) {
  SortedStringList list;
  for (const char* row : {"beta", "Alpha", "alpha", "gamma", "BETA"}) list.insert(row);
  // Names that differ only in case sort together; among them, byte order decides.
  EXPECT_EQ(list.rows(), (std::vector<std::string>{"Alpha", "alpha", "BETA", "beta", "gamma"}));
}

TEST(SortedStringList, TaggedRowsOrderByNameThenArrivalText) {
  // At the first difference "a----b.mp3" has '-' and "a.mp3" has '.', and '-' is the lower byte,
  // so the longer name comes first.
  SortedStringList list{kFileTag};
  for (const char* row : {"song.mp3----2", "song.mp3----12", "a----b.mp3----3", "a.mp3----1", "song----x.mp3----4"})
    list.insert(row);
  // The name part ends at the last "----"; equal names order their numbers as text: 12 before 2.
  EXPECT_EQ(list.rows(), (std::vector<std::string>{"a----b.mp3----3", "a.mp3----1", "song----x.mp3----4",
                                                   "song.mp3----12", "song.mp3----2"}));
}

TEST(SortedStringList, TaggedListStaysAlignedWithPlainListOfItsNames) {
  // "rock" is a prefix of "rock classics": ordering whole rows would put "rock classics??..." first.
  SortedStringList names, tagged{kFolderTag};
  // Numbers follow the order of the names below, so the two "rock" rows get 2 and 4 and differ
  // only in their number.
  int arrival = 1;
  for (const char* name : {"rock classics", "rock", "pop", "rock", "Ärger", "ärger", "straße", "strasse"}) {
    names.insert(name);
    tagged.insert(composeTagged(name, kFolderTag, arrival++));
  }
  ASSERT_EQ(names.count(), tagged.count());
  for (int row = 0; row < names.count(); ++row)
    EXPECT_EQ(readTagged(tagged.at(row), kFolderTag)->name, names.at(row)) << row;
}

TEST(SortedStringList, AssignMatchesRepeatedInsertion) {
  // The fixed seed gives the same rows on every run, so a failing trial can be repeated.
  std::mt19937 random(7);
  // The pieces are chosen to collide: pairs differing only in case, dashes that can join into a
  // separator inside a name ("--" twice gives "----"), and a byte that is not valid UTF-8.
  const std::vector<std::string> alphabet = {"a", "A", "b", "-", "--", "?", "é", "É", "ß", "ss", "\xff", "1", "2"};
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<std::string> rows;
    for (int i = 0; i < 60; ++i) {
      std::string name;
      // Zero to three pieces, so empty and repeated names turn up among the 60 rows.
      const int length = static_cast<int>(random() % 4);
      for (int c = 0; c < length; ++c) name += alphabet[random() % alphabet.size()];
      rows.push_back(trial % 2 ? composeTagged(name, kFileTag, static_cast<int>(random() % 30) + 1) : name);
    }
    // Odd trials use tagged rows and a list with the separator, even trials plain names and a list
    // without one.
    SortedStringList assigned(trial % 2 ? kFileTag : std::string_view{});
    assigned.assign(rows);
    EXPECT_EQ(assigned.rows(), byInsertion(assigned, rows)) << "trial " << trial;
    // Rows already in order, as when one sorted list is built from another, stay as they are.
    SortedStringList again(assigned.separator());
    again.assign(std::vector<std::string>(assigned.rows()));
    EXPECT_EQ(again.rows(), assigned.rows()) << "trial " << trial;
  }
}

struct TaggedRow {
  std::string row;
  std::string_view separator;
  // When this is false, name and arrival are not compared.
  bool found;
  std::string name, arrival;
};

TEST(TaggedEntry, ReadsAtTheLastSeparator) {
  // In "-----5" the last separator starts at the second dash, which leaves "-" as the name.
  // "name----" still counts as found, with an empty number, because splitting does not check what
  // follows the separator.
  const TaggedRow rows[] = {
      {"a----b.mp3----17", kFileTag, true, "a----b.mp3", "17"},
      {"song.mp3----1", kFileTag, true, "song.mp3", "1"},
      {"/music/rock----3", kFileTag, true, "/music/rock", "3"},
      {"best??????????42", kFolderTag, true, "best", "42"},
      {"-----5", kFileTag, true, "-", "5"},
      {"no separator", kFileTag, false, "", ""},
      {"name----", kFileTag, true, "name", ""},
  };
  for (const auto& r : rows) {
    const auto entry = readTagged(r.row, r.separator);
    ASSERT_EQ(entry.has_value(), r.found) << r.row;
    // A row without a separator has no entry to look into.
    if (!entry) continue;
    EXPECT_EQ(entry->name, r.name) << r.row;
    EXPECT_EQ(entry->arrival, r.arrival) << r.row;
  }
  // A separator inside the name is written as it stands; reading at the last one still gives the
  // whole name back.
  EXPECT_EQ(composeTagged("a----b.mp3", kFileTag, 12), "a----b.mp3----12");
}

TEST(TaggedEntry, ArrivalValueAcceptsOnlyRowNumbers) {
  EXPECT_EQ(arrivalValue("1"), 1);
  EXPECT_EQ(arrivalValue("32767"), 32767);
  // The whole text must be a number from 1 to 32767, the most rows a list holds. A leading space,
  // trailing letters and a value too large for an int are refused rather than trimmed, cut short
  // or wrapped.
  for (const char* bad : {"", "0", "-1", "32768", "12a", " 3", "99999999999"})
    EXPECT_FALSE(arrivalValue(bad).has_value()) << bad;
}

}  // namespace
}  // namespace ravnel
