/*
 * Checks that the three playlist columns stay in step when rows are added or removed. A row is one
 * entry at the same index in List9, Path1 and Dirpath, so an append or removal must change all
 * three or none. DeleteItem takes the row selected in List9 and leaves no selection behind.
 */
#include "playlist/delete_item.h"
#include "playlist/playlist_columns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ravnel {
namespace {

using ::testing::ElementsAre;

// Each row has its own folder, so a column that slipped by one row would show.
PlaylistColumns threeRows() {
  PlaylistColumns p;
  p.append("a.mp3", "/m/A/a.mp3", "/m/A");
  p.append("b.mp3", "/m/B/b.mp3", "/m/B");
  p.append("c.mp3", "/m/C/c.mp3", "/m/C");
  return p;
}

TEST(DeleteItemTest, NothingSelectedChangesNothing) {
  PlaylistColumns p = threeRows();
  EXPECT_EQ(DeleteItem(p), DeleteOutcome::NothingSelected);
  EXPECT_EQ(p.count(), 3);
  EXPECT_EQ(p.Path1.count(), 3);
  EXPECT_EQ(p.Dirpath.count(), 3);
  PlaylistColumns empty;
  EXPECT_EQ(DeleteItem(empty), DeleteOutcome::NothingSelected);
}

TEST(DeleteItemTest, RemovesTheSelectedRowFromAllThreeColumns) {
  PlaylistColumns p = threeRows();
  p.List9.setCurrentRow(0);
  EXPECT_EQ(DeleteItem(p), DeleteOutcome::Removed);
  EXPECT_THAT(p.List9.rows(), ElementsAre("b.mp3", "c.mp3"));
  EXPECT_THAT(p.Path1.rows(), ElementsAre("/m/B/b.mp3", "/m/C/c.mp3"));
  EXPECT_THAT(p.Dirpath.rows(), ElementsAre("/m/B", "/m/C"));
  EXPECT_EQ(p.List9.currentRow(), StringList::kNoRow);
  EXPECT_EQ(DeleteItem(p), DeleteOutcome::NothingSelected) << "no row stays selected";

  // Row 1 is now c.mp3, since the first removal moved the rows up.
  p.List9.setCurrentRow(1);
  EXPECT_EQ(DeleteItem(p), DeleteOutcome::Removed);
  EXPECT_THAT(p.Path1.rows(), ElementsAre("/m/B/b.mp3"));
}

TEST(PlaylistColumnsTest, AppendIsAllOrNothing) {
  PlaylistColumns p;
  // Fills one column alone, so the append below finds room in the other two and must still leave
  // them empty.
  while (p.Path1.append("/x.mp3")) {
  }
  EXPECT_FALSE(p.append("x.mp3", "/x.mp3", "/"));
  EXPECT_TRUE(p.List9.empty());
  EXPECT_TRUE(p.Dirpath.empty());

  PlaylistColumns q;
  for (int i = 0; i < StringList::kMaxRows; ++i) ASSERT_TRUE(q.append("x.mp3", "/x.mp3", "/"));
  EXPECT_FALSE(q.append("y.mp3", "/y.mp3", "/"));
  EXPECT_EQ(q.Dirpath.count(), StringList::kMaxRows);
  // Removing the last row of a full playlist must free a place in all three columns, or the append
  // after it would be refused.
  q.List9.setCurrentRow(StringList::kMaxRows - 1);
  EXPECT_EQ(DeleteItem(q), DeleteOutcome::Removed);
  EXPECT_TRUE(q.append("y.mp3", "/y.mp3", "/"));
  EXPECT_EQ(q.Path1.at(StringList::kMaxRows - 1), "/y.mp3");
}

TEST(PlaylistColumnsTest, RemovingARowThatIsNotThereChangesNothing) {
  PlaylistColumns p = threeRows();
  EXPECT_FALSE(p.remove(3));
  EXPECT_FALSE(p.remove(-1));
  EXPECT_EQ(p.count(), 3);
}

}  // namespace
}  // namespace ravnel
