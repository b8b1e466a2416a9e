#include "drives/drive_label.h"

#include <cstddef>
#include <vector>

namespace ravnel {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// The byte offsets where a UTF-8 character starts, and the end.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// The first of `candidates` (ordered from longest to shortest text) that fits, by halving, since a
// shorter text never needs more room; "" if none does.
std::string firstThatFits(std::size_t count, const std::function<std::string(std::size_t)>& candidate,
                          const std::function<bool(std::string_view)>& fits) {
  std::size_t low = 0;
  std::size_t high = count;  // candidates [high, count) are known to fit
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (fits(candidate(middle)))
      high = middle;
    else
      low = middle + 1;
  }
  return high < count ? candidate(high) : std::string();
}

}  // namespace

std::string fittedDriveLabel(const Drive& drive, const std::function<bool(std::string_view)>& fits) {
  std::string whole = drive.label();
  if (fits(whole)) return whole;

  // The path's end, longest first (all but its first character), down to its last character.
  const std::vector<std::size_t> path = characterStarts(drive.root);  // one more than its characters
  const std::string head = drive.name + " (" + std::string(kEllipsis);
  std::string withPath = firstThatFits(
      path.size() >= 2 ? path.size() - 2 : 0,
      [&](std::size_t i) { return head + drive.root.substr(path[i + 1]) + ")"; }, fits);
  if (!withPath.empty()) return withPath;

  // The name's start, longest first (all of it), down to its first character.
  const std::vector<std::size_t> name = characterStarts(drive.name);
  std::string withName = firstThatFits(
      name.size() - 1,
      [&](std::size_t i) { return drive.name.substr(0, name[name.size() - 1 - i]) + std::string(kEllipsis); }, fits);
  return withName.empty() ? std::string(kEllipsis) : withName;
}

}  // namespace ravnel
