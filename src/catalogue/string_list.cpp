#include "catalogue/string_list.h"

#include "text/letter_case.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace ravnel {

std::string_view RowText::store(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  char* out = allocate(size);
  char* at = out;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  return {out, size};
}

char* RowText::allocate(std::size_t size) {
  if (size > left_) {
    // Chunks grow so that a list of three rows stays small and a full catalogue needs few.
    const std::size_t chunk = std::max(size, nextChunk_);
    nextChunk_ = std::min<std::size_t>(nextChunk_ * 2, kLargestChunk);
    chunks_.push_back(Chunk{std::make_unique_for_overwrite<char[]>(chunk), chunk});
    free_ = chunks_.back().bytes.get();
    left_ = chunk;
  }
  char* out = free_;
  free_ += size;
  left_ -= size;
  return out;
}

void RowText::keepOnly(const std::vector<std::string_view>& kept) {
  if (chunks_.size() < 2) return;
  // The chunks by address, each with whether a kept row lies in it (an empty row may point just
  // past its chunk's end).
  const std::less<const char*> before;
  std::vector<std::pair<const char*, std::size_t>> byAddress;
  byAddress.reserve(chunks_.size());
  for (std::size_t index = 0; index < chunks_.size(); ++index)
    byAddress.emplace_back(chunks_[index].bytes.get(), index);
  std::sort(byAddress.begin(), byAddress.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
  std::vector<bool> holdsKept(chunks_.size(), false);
  holdsKept.back() = true;  // the chunk being written
  for (std::string_view row : kept) {
    const char* at = row.data();
    auto next = std::upper_bound(byAddress.begin(), byAddress.end(), at,
                                 [&](const char* p, const auto& chunk) { return before(p, chunk.first); });
    if (next == byAddress.begin()) continue;  // not in this store
    const auto& [start, index] = *std::prev(next);
    if (!before(start + chunks_[index].size, at)) holdsKept[index] = true;
  }
  std::vector<Chunk> left;
  for (std::size_t index = 0; index < chunks_.size(); ++index)
    if (holdsKept[index]) left.push_back(std::move(chunks_[index]));
  chunks_ = std::move(left);
}

std::size_t RowText::capacity() const {
  std::size_t bytes = 0;
  for (const Chunk& chunk : chunks_) bytes += chunk.size;
  return bytes;
}

StringList::Rows::operator std::vector<std::string>() const { return {views_.begin(), views_.end()}; }

bool operator==(const StringList::Rows& a, const StringList::Rows& b) { return a.views_ == b.views_; }

bool operator==(const StringList::Rows& a, const std::vector<std::string>& b) {
  return std::equal(a.views_.begin(), a.views_.end(), b.begin(), b.end(),
                    [](std::string_view x, const std::string& y) { return x == y; });
}

StringList::StringList(const StringList& other) : rows_(other.rows_), current_(other.current_), texts_(other.texts_) {}

StringList& StringList::operator=(const StringList& other) {
  if (this == &other) return *this;
  rows_ = other.rows_;
  current_ = other.current_;
  texts_ = other.texts_;
  own_.reset();
  removedSinceRelease_ = 0;
  return *this;
}

void StringList::remove(int row) {
  if (row < 0 || row >= count()) return;
  rows_.views_.erase(rows_.views_.begin() + row);
  current_ = kNoRow;
  // A removed row's bytes stay in the store; a list that keeps losing rows (the playlist) gives
  // back now and then the chunks that none of its rows lie in any more.
  if (++removedSinceRelease_ >= 1024 && removedSinceRelease_ > count()) releaseRemovedText();
}

void StringList::clear() {
  rows_.views_.clear();
  texts_.clear();
  own_.reset();
  removedSinceRelease_ = 0;
  current_ = kNoRow;
}

void StringList::releaseRemovedText() {
  // Rows kept must not move: views of them are valid while the list holds them. And while another
  // list shares the store (a copy of this one, or a list built on it), it may still view the rows
  // this one removed: then nothing is given back, until it lets go. The store is held here twice,
  // as own_ and in texts_.
  if (!own_ || own_.use_count() > 2) return;
  own_->keepOnly(rows_.views_);
  removedSinceRelease_ = 0;
}

void StringList::setCurrentRow(int row) { current_ = (row >= 0 && row < count()) ? row : kNoRow; }

void StringList::shareText(const StringList& other) {
  for (const auto& text : other.texts_) shareText(text);
}

void StringList::shareText(std::shared_ptr<const RowText> text) {
  if (!text || std::find(texts_.begin(), texts_.end(), text) != texts_.end()) return;
  texts_.push_back(std::move(text));
}

std::string_view StringList::keep(std::string_view text) {
  if (!own_) {
    own_ = std::make_shared<RowText>();
    texts_.push_back(own_);
  }
  return own_->store(text);
}

void StringList::takeRowsOf(const StringList& source, int rows) {
  if (&source == this) return;
  const std::size_t n = rows < 0 ? source.rows_.size() : std::min(source.rows_.size(), static_cast<std::size_t>(rows));
  rows_.views_.assign(source.rows_.views_.begin(), source.rows_.views_.begin() + static_cast<std::ptrdiff_t>(n));
  texts_ = source.texts_;
  own_.reset();
  removedSinceRelease_ = 0;
  current_ = kNoRow;
}

bool UnsortedStringList::append(std::string_view row) {
  if (full()) return false;
  // Equal neighbours (the folder of each file of one folder) share one copy.
  if (!rows_.views_.empty() && rows_.views_.back() == row) {
    rows_.views_.push_back(rows_.views_.back());
    return true;
  }
  rows_.views_.push_back(keep(row));
  return true;
}

bool UnsortedStringList::appendShared(std::string_view row) {
  if (full()) return false;
  rows_.views_.push_back(row);
  return true;
}

namespace {

// The order key of one row: folded name part, then the name part's own bytes (so names that fold
// alike still order the same way in a plain and a tagged list), then the rest of the row.
struct SortKey {
  std::string_view folded;
  std::string_view name;
  std::string_view rest;

  int compare(const SortKey& other) const {
    if (const int c = folded.compare(other.folded)) return c;
    if (const int c = name.compare(other.name)) return c;
    return rest.compare(other.rest);
  }
  bool operator<(const SortKey& other) const { return compare(other) < 0; }
};

bool foldsToItself(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z'); });
}

std::size_t nameEnd(std::string_view row, std::string_view separator) {
  const std::size_t split = separator.empty() ? std::string_view::npos : row.rfind(separator);
  return split == std::string_view::npos ? row.size() : split;
}

// A key whose folded text, when folding changes the name, is kept in `folded` (which must outlive
// the key). Most catalogue rows are lower-case already and are their own folded text.
SortKey keyOf(std::string_view row, std::string_view separator, std::string& folded) {
  const std::size_t split = nameEnd(row, separator);
  const std::string_view name = row.substr(0, split);
  if (foldsToItself(name)) return SortKey{name, name, row.substr(split)};
  folded = foldCase(name);
  return SortKey{folded, name, row.substr(split)};
}

// Keys for a whole list, their folded copies in one store.
std::vector<SortKey> keysOf(const std::vector<std::string_view>& rows, std::string_view separator, RowText& folded) {
  std::vector<SortKey> keys;
  keys.reserve(rows.size());
  std::string scratch;
  for (std::string_view row : rows) {
    const std::size_t split = nameEnd(row, separator);
    const std::string_view name = row.substr(0, split);
    std::string_view foldedName = name;
    if (!foldsToItself(name)) {
      foldCaseInto(name, scratch);
      if (scratch != name) foldedName = folded.store(scratch);
    }
    keys.push_back(SortKey{foldedName, name, row.substr(split)});
  }
  return keys;
}

}  // namespace

bool SortedStringList::less(std::string_view a, std::string_view b) const {
  std::string foldedA, foldedB;
  return keyOf(a, separator_, foldedA) < keyOf(b, separator_, foldedB);
}

bool SortedStringList::insert(std::string_view row) {
  if (full()) return false;
  std::string folded, foldedRow;
  const SortKey key = keyOf(row, separator_, folded);
  std::vector<std::string_view>& views = rows_.views_;
  const auto place = std::upper_bound(
      views.begin(), views.end(), key,
      [this, &foldedRow](const SortKey& k, std::string_view r) { return k < keyOf(r, separator_, foldedRow); });
  views.insert(place, keep(row));
  current_ = kNoRow;
  return true;
}

bool SortedStringList::assign(const std::vector<std::string>& rows) {
  clear();
  std::vector<std::string_view> kept;
  kept.reserve(std::min(rows.size(), static_cast<std::size_t>(kMaxRows)));
  for (const std::string& row : rows) {
    if (kept.size() == static_cast<std::size_t>(kMaxRows)) break;
    kept.push_back(keep(row));
  }
  return assignShared(std::move(kept)) && rows.size() <= static_cast<std::size_t>(kMaxRows);
}

bool SortedStringList::assignShared(std::vector<std::string_view> rows) {
  const bool fits = rows.size() <= static_cast<std::size_t>(kMaxRows);
  if (!fits) rows.resize(static_cast<std::size_t>(kMaxRows));
  current_ = kNoRow;
  // Repeated insertion after equal rows is a stable sort: sort the keys once, stably.
  RowText folded;
  const std::vector<SortKey> keys = keysOf(rows, separator_, folded);
  // Rows already in order (a list built from another sorted list) need no sort at all.
  if (std::is_sorted(keys.begin(), keys.end())) {
    rows_.views_ = std::move(rows);
    return fits;
  }
  // Equal keys keep their arrival order through the index: a stable sort, by the faster
  // unstable one.
  std::vector<std::pair<SortKey, std::size_t>> order;
  order.reserve(keys.size());
  for (std::size_t index = 0; index < keys.size(); ++index) order.emplace_back(keys[index], index);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    const int c = a.first.compare(b.first);
    return c < 0 || (c == 0 && a.second < b.second);
  });
  std::vector<std::string_view> sorted;
  sorted.reserve(rows.size());
  for (const auto& entry : order) sorted.push_back(rows[entry.second]);
  rows_.views_ = std::move(sorted);
  return fits;
}

void SortedStringList::assignNamesOf(const SortedStringList& tagged) {
  clear();
  shareText(tagged);
  rows_.views_.reserve(tagged.rows_.size());
  for (std::string_view row : tagged.rows_.views_)
    rows_.views_.push_back(row.substr(0, nameEnd(row, tagged.separator_)));
}

}  // namespace ravnel
