#pragma once
// Text that comes from outside the player (tags, names in lists, strings over D-Bus) made safe to
// show: bounded before any layout, without control characters, each field isolated so that its
// direction cannot reorder the text around it. Plain work on UTF-8 bytes; bytes that are not
// UTF-8 are kept as they are, until a name is made readable for a message.
#include <cstddef>
#include <string>
#include <string_view>

namespace ravnel {

// The longest path the kernel takes (PATH_MAX, with its NUL); a longer name is not a file.
inline constexpr std::size_t kLongestPath = 4095;
// The most of a name a message quotes, and of a tag field the window shows.
inline constexpr std::size_t kLongestShownName = 240;
inline constexpr std::size_t kLongestShownTag = 1024;

// text cut to at most `most` bytes at a character boundary, with "…" when anything was cut.
std::string shortened(std::string_view text, std::size_t most);

// text without C0 and C1 control characters, DEL, and the bidirectional embeddings, overrides and
// isolates (U+202A–U+202E, U+2066–U+2069). A tab or a line break becomes a space, so words stay
// apart; other controls go.
std::string withoutControls(std::string_view text);

// A tag field as the window and the desktop show it: shortened to kLongestShownTag, without
// controls.
std::string shownTag(std::string_view text);

// text between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: laid out in its own direction,
// it leaves the order of the text around it alone.
std::string isolated(std::string_view text);

// text as UTF-8 that shows every byte: well-formed UTF-8 stays as it is, and each other byte (a
// name written in Latin-1 or Windows-1252, say) becomes the character it is in Windows-1252, or
// "\xNN" for the five bytes that name none there. Only for showing: a path keeps its own bytes.
std::string readableText(std::string_view text);

// Whether text holds a character written right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko...).
bool hasRightToLeft(std::string_view text);

// A file or folder name as a message quotes it: without controls and direction overrides,
// readable, bounded to kLongestShownName, and isolated when it holds right-to-left letters, so
// that the sentence around it keeps its order.
std::string quotedName(std::string_view name);

}  // namespace ravnel
