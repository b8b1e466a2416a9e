/*
 * Joins a name, a separator and a number into one row and splits such rows again into views, which
 * are good only while the row's text lives.
 */
#include "catalogue/tagged_entry.h"

#include "catalogue/string_list.h"

#include <charconv>

namespace ravnel {

std::string composeTagged(std::string_view name, std::string_view separator, int arrival) {
  std::string row;
  row.reserve(name.size() + separator.size() + 6);
  row.append(name).append(separator).append(std::to_string(arrival));
  return row;
}

TaggedView storeTagged(RowText& text, std::string_view name, std::string_view separator, int arrival) {
  const std::string_view whole = text.store(composeTagged(name, separator, arrival));
  // Cut by known lengths, not by search, so a separator inside the name cannot shift the split.
  return {whole, whole.substr(0, name.size()), whole.substr(name.size() + separator.size())};
}

std::optional<TaggedEntry> readTagged(std::string_view row, std::string_view separator) {
  if (separator.empty()) return std::nullopt;
  const std::size_t at = row.rfind(separator);
  if (at == std::string_view::npos) return std::nullopt;
  return TaggedEntry{row.substr(0, at), row.substr(at + separator.size())};
}

std::optional<int> arrivalValue(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first non-digit, so "7x" parses as 7 and only the ptr test rejects it.
  if (error != std::errc{} || ptr != end || value < 1 || value > StringList::kMaxRows) return std::nullopt;
  return value;
}

}  // namespace ravnel
