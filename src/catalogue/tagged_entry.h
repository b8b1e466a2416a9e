#pragma once
// A tagged entry: a name or folder path, a separator, and an arrival number as decimal text.
// Names may themselves hold the separator, so it is always taken at its last occurrence.
#include "catalogue/string_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace ravnel {

inline constexpr std::string_view kFileTag = "----";
inline constexpr std::string_view kFolderTag = "??????????";

// name, the separator and the arrival number in decimal: "song.mp3----7".
std::string composeTagged(std::string_view name, std::string_view separator, int arrival);

// A tagged row, as composeTagged writes it, stored once in a list's text, with views of its parts.
struct TaggedView {
  std::string_view whole;
  std::string_view name;
  std::string_view arrival;
};
TaggedView storeTagged(RowText& text, std::string_view name, std::string_view separator, int arrival);

struct TaggedEntry {
  std::string_view name;
  std::string_view arrival;  // the text after the separator, exactly as stored
};

// Nothing when the row holds no separator.
std::optional<TaggedEntry> readTagged(std::string_view row, std::string_view separator);

// The arrival number's value: a positive decimal number within a list's row range, else nothing.
std::optional<int> arrivalValue(std::string_view text);

}  // namespace ravnel
