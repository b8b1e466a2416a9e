#include "catalogue/string_list.h"

#include "catalogue/text.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace ravnel {

void RowList::remove(int row) {
  if (row < 0 || row >= count()) return;
  rows_.erase(rows_.begin() + row);
  current_ = kNoRow;
}

void RowList::clear() {
  rows_.clear();
  current_ = kNoRow;
}

void RowList::setCurrentRow(int row) { current_ = (row >= 0 && row < count()) ? row : kNoRow; }

bool StringList::append(std::string row) {
  if (full()) return false;
  rows_.push_back(std::move(row));
  return true;
}

namespace {

// The order key of one row: folded name part, then the name part's own bytes (so names that fold
// alike still order the same way in a plain and a tagged list), then the rest of the row.
struct SortKey {
  std::string foldedCopy;  // only when folding changes the name: most catalogue rows are lower-case already
  std::string_view name;
  std::string_view rest;

  std::string_view folded() const { return foldedCopy.empty() ? name : std::string_view(foldedCopy); }
  bool operator<(const SortKey& other) const {
    const std::string_view mine = folded(), theirs = other.folded();
    return std::tie(mine, name, rest) < std::tie(theirs, other.name, other.rest);
  }
};

bool foldsToItself(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z');
  });
}

SortKey keyOf(std::string_view row, std::string_view separator) {
  std::size_t split = separator.empty() ? std::string_view::npos : row.rfind(separator);
  if (split == std::string_view::npos) split = row.size();
  const std::string_view name = row.substr(0, split);
  return SortKey{foldsToItself(name) ? std::string() : foldCase(name), name, row.substr(split)};
}

}  // namespace

bool SortedStringList::less(std::string_view a, std::string_view b) const {
  return keyOf(a, separator_) < keyOf(b, separator_);
}

bool SortedStringList::insert(std::string row) {
  if (full()) return false;
  const SortKey key = keyOf(row, separator_);
  const auto place = std::upper_bound(rows_.begin(), rows_.end(), key, [this](const SortKey& k, const std::string& r) {
    return k < keyOf(r, separator_);
  });
  rows_.insert(place, std::move(row));
  current_ = kNoRow;
  return true;
}

bool SortedStringList::assign(std::vector<std::string> rows) {
  const bool fits = rows.size() <= static_cast<std::size_t>(kMaxRows);
  if (!fits) rows.resize(static_cast<std::size_t>(kMaxRows));
  // Repeated insertion after equal rows is a stable sort: sort the keys once, stably.
  std::vector<SortKey> keys;
  keys.reserve(rows.size());
  for (const std::string& row : rows) keys.push_back(keyOf(row, separator_));
  // Rows already in order (a list built from another sorted list) need no sort at all.
  if (std::is_sorted(keys.begin(), keys.end())) {
    rows_ = std::move(rows);
    current_ = kNoRow;
    return fits;
  }
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(rows.size());
  for (std::size_t index : order) sorted.push_back(std::move(rows[index]));
  rows_ = std::move(sorted);
  current_ = kNoRow;
  return fits;
}

}  // namespace ravnel
