#pragma once
#include "text/outside_text.h"

#include <string>
#include <string_view>

namespace ravnel {

// "Cannot open NAME: why", the status line's words for a file or folder that was not added. The
// status line finds NAME in it by these words (platform/qt/status_line.h). NAME comes from outside
// (a list's line, a file manager), so it is quoted as quotedName makes it: a direction override
// in it cannot turn the sentence around, and bytes that are not UTF-8 still read.
inline std::string cannotOpen(std::string_view name, std::string_view why) {
  std::string text = "Cannot open ";
  text.append(quotedName(name)).append(": ").append(why);
  return text;
}

}  // namespace ravnel
