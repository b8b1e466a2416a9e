#pragma once
// The window's hidden string lists. Row numbers are 16-bit in the program this player follows, so a
// list holds at most kMaxRows rows; appending beyond that is the list-full condition.
//
// A row is a view into text that the list shares: most catalogue lists hold the same names, paths
// and numbers as another list, so they point at one copy instead of each allocating their own.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravnel {

// Append-only storage for row text. Bytes once stored never move or change, so any number of lists
// can hold views into it, and it lives as long as the last list that does. Only the list (or
// builder) that made a store writes to it.
class RowText {
 public:
  RowText() = default;
  RowText(const RowText&) = delete;
  RowText& operator=(const RowText&) = delete;

  // Stores the parts one after the other and returns the stored whole.
  std::string_view store(std::string_view text) { return store({text}); }
  std::string_view store(std::initializer_list<std::string_view> parts);
  // Room for size bytes of text written in place; the view is the text once written.
  char* allocate(std::size_t size);

  // Frees the chunks that hold none of kept's text; nothing kept moves. Only for a store that no
  // other list views, since text in a freed chunk is gone for every view of it.
  void keepOnly(const std::vector<std::string_view>& kept);
  // Bytes held, written or not.
  std::size_t capacity() const;

 private:
  static constexpr std::size_t kLargestChunk = std::size_t{64} * 1024;
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
  };
  std::vector<Chunk> chunks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::size_t nextChunk_ = 1024;
};

class UnsortedStringList;
class SortedStringList;

// A list box's rows: what every list of the window holds, sorted (SortedStringList) or in the
// order its rows came (UnsortedStringList).
class StringList {
 public:
  // The list's rows, read-only. Each row is a view valid while the list holds it: removing other
  // rows never moves it.
  class Rows {
   public:
    using value_type = std::string_view;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = const std::string_view&;
    using reference = const_reference;
    using const_iterator = std::vector<std::string_view>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return views_.begin(); }
    const_iterator end() const { return views_.end(); }
    size_type size() const { return views_.size(); }
    bool empty() const { return views_.empty(); }
    std::string_view operator[](size_type row) const { return views_[row]; }
    std::string_view front() const { return views_.front(); }
    std::string_view back() const { return views_.back(); }

    // A copy that owns its text: of up to kMaxRows rows, so never made without asking.
    explicit operator std::vector<std::string>() const;

    friend bool operator==(const Rows& a, const Rows& b);
    friend bool operator==(const Rows& a, const std::vector<std::string>& b);

   private:
    friend class StringList;
    friend class UnsortedStringList;
    friend class SortedStringList;
    std::vector<std::string_view> views_;
  };

  static constexpr int kMaxRows = 32767;
  static constexpr int kNoRow = -1;

  StringList() = default;
  // A copy shares the other list's text (and never writes into it).
  StringList(const StringList& other);
  StringList& operator=(const StringList& other);
  StringList(StringList&&) noexcept = default;
  StringList& operator=(StringList&&) noexcept = default;
  ~StringList() = default;

  int count() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  bool full() const { return count() >= kMaxRows; }
  std::string_view at(int row) const { return rows_.views_.at(static_cast<std::size_t>(row)); }
  const Rows& rows() const { return rows_; }

  // Removing a row leaves no current row, as a list box does after its selection is removed.
  void remove(int row);
  void clear();

  int currentRow() const { return current_; }
  void setCurrentRow(int row);  // out-of-range rows mean "no current row"

  // For the catalogue builders, which make one list's rows as views into text that other lists
  // already hold. Views given to appendShared and assignShared must lie in text shared here.
  void shareText(const StringList& other);
  void shareText(std::shared_ptr<const RowText> text);

  // Bytes of the store this list writes, for telling that removed rows give their room back.
  std::size_t ownTextBytes() const { return own_ ? own_->capacity() : 0; }

 protected:
  // A copy of text in this list's own store.
  std::string_view keep(std::string_view text);
  // Replaces the rows with the first `rows` rows of source (all when negative), sharing its text.
  void takeRowsOf(const StringList& source, int rows);

  Rows rows_;
  int current_ = kNoRow;

 private:
  void releaseRemovedText();

  std::vector<std::shared_ptr<const RowText>> texts_;  // every store a row may point into
  std::shared_ptr<RowText> own_;                       // the store this list writes; in texts_ too
  int removedSinceRelease_ = 0;
};

class UnsortedStringList : public StringList {
 public:
  // Copies the row in. False when the list is full; the row is then not added.
  bool append(std::string_view row);
  // Appends a view into text shared with shareText. False when the list is full.
  bool appendShared(std::string_view row);
  // Replaces the rows with source's, sharing their text.
  void assignShared(const StringList& source, int rows = -1) { takeRowsOf(source, rows); }
};

// Keeps its rows in ascending case-insensitive order. A tagged list (one with a separator) is
// ordered by the part of each row before the separator's last occurrence first, then by the rest,
// so a tagged list and the plain list of its names stay row-aligned.
class SortedStringList : public StringList {
 public:
  explicit SortedStringList(std::string_view separator = {}) : separator_(separator) {}

  // Inserts after any equal rows. False when the list is full.
  bool insert(std::string_view row);
  // Replaces the contents with rows in exactly the order that inserting them one by one would
  // leave, in O(n log n). Rows beyond kMaxRows are dropped; false if any were.
  bool assign(const std::vector<std::string>& rows);
  // The same for views into text shared with shareText.
  bool assignShared(std::vector<std::string_view> rows);
  // For a plain list: the name parts of a tagged list's rows, in its order, sharing its text. A
  // tagged list orders by name first, so its names are in this list's order already, unsorted
  // again; and row j of the two lists name the same thing.
  void assignNamesOf(const SortedStringList& tagged);

  const std::string& separator() const { return separator_; }
  // The list's order: true when a sorts before b.
  bool less(std::string_view a, std::string_view b) const;

 private:
  std::string separator_;
};

}  // namespace ravnel
