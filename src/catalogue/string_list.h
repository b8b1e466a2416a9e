#pragma once
// The window's hidden string lists. Row numbers are 16-bit in the program this player follows, so a
// list holds at most kMaxRows rows; appending beyond that is the list-full condition.
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

class RowList {
 public:
  static constexpr int kMaxRows = 32767;
  static constexpr int kNoRow = -1;

  int count() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  bool full() const { return count() >= kMaxRows; }
  const std::string& at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  const std::vector<std::string>& rows() const { return rows_; }

  // Removing a row leaves no current row, as a list box does after its selection is removed.
  void remove(int row);
  void clear();

  int currentRow() const { return current_; }
  void setCurrentRow(int row);  // out-of-range rows mean "no current row"

 protected:
  std::vector<std::string> rows_;
  int current_ = kNoRow;
};

class StringList : public RowList {
 public:
  // False when the list is full; the row is then not added.
  bool append(std::string row);
};

// Keeps its rows in ascending case-insensitive order. A tagged list (one with a separator) is
// ordered by the part of each row before the separator's last occurrence first, then by the rest,
// so a tagged list and the plain list of its names stay row-aligned.
class SortedStringList : public RowList {
 public:
  explicit SortedStringList(std::string_view separator = {}) : separator_(separator) {}

  // Inserts after any equal rows. False when the list is full.
  bool insert(std::string row);
  // Replaces the contents with rows in exactly the order that inserting them one by one would
  // leave, in O(n log n). Rows beyond kMaxRows are dropped; false if any were.
  bool assign(std::vector<std::string> rows);

  const std::string& separator() const { return separator_; }
  // The list's order: true when a sorts before b.
  bool less(std::string_view a, std::string_view b) const;

 private:
  std::string separator_;
};

}  // namespace ravnel
