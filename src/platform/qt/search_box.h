#pragma once
// A simple combo box: an edit field above a list that is always open. The list follows the typed
// text; the keyboard stays in the edit field, where Up and Down move through the list.
#include "platform/qt/string_list_model.h"
#include "playlist/search_box_state.h"

#include <QWidget>

class QLineEdit;
class QListView;

namespace ravnel {

class SearchBox : public QWidget {
  Q_OBJECT
 public:
  explicit SearchBox(QWidget* parent = nullptr);

  SearchBoxState& state() { return state_; }
  const SearchBoxState& state() const { return state_; }

  // After the rows changed.
  void reloadRows();
  // After the logic changed the current row or the text.
  void showState();
  // Empties the rows and the text.
  void clear();

  QLineEdit* edit() const { return edit_; }
  QListView* list() const { return list_; }

 signals:
  void changed();         // the user edited the text
  void keyDown(int key);  // before the key takes effect
  void doubleClicked();   // a row was double-clicked (and is current)

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  // A row picked with the mouse is not scrolled: moving it to the top would put another row under
  // the second click of a double-click.
  void pick(int row, bool scroll = true);
  void showCurrentRow(bool scroll = true);

  SearchBoxState state_;
  StringListModel model_;
  QLineEdit* edit_;
  QListView* list_;
};

}  // namespace ravnel
