#pragma once
#include <string>
#include <string_view>

namespace ravnel {

// "Cannot open NAME: why", the status line's words for a file or folder that was not added. The
// status line finds NAME in it by these words (platform/qt/status_line.h).
inline std::string cannotOpen(std::string_view name, std::string_view why) {
  std::string text = "Cannot open ";
  text.append(name).append(": ").append(why);
  return text;
}

}  // namespace ravnel
