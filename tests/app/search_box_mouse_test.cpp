// The search box's list under the mouse: a click or double-click picks the row under the pointer
// and leaves the list where it is, so both clicks of a double-click land on the same row.
#include "platform/qt/search_box.h"

#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ravnel {
namespace {

TEST(SearchBoxMouse, DoubleClickPicksTheRowUnderThePointerWithoutScrolling) {
  SearchBox box;
  box.resize(273, 300);
  for (int i = 0; i < 50; ++i) box.state().rows.append("song" + std::to_string(100 + i) + ".mp3");
  box.reloadRows();
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QListView* list = box.list();
  QSignalSpy doubleClicks(&box, &SearchBox::doubleClicked);
  for (const int row : {2, 9, 5}) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollToTop();
    const int scrolled = list->verticalScrollBar()->value();
    const QPoint at = list->visualRect(index).center();
    ASSERT_NE(list->indexAt(at).row(), list->indexAt(QPoint(1, 1)).row()) << "the row is not the top one";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled) << row;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(box.state().rows.currentRow(), row);
    EXPECT_EQ(box.state().text, box.state().rows.at(row));
  }
  EXPECT_EQ(doubleClicks.count(), 3);
}

}  // namespace
}  // namespace ravnel
