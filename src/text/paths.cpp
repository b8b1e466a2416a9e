#include "text/paths.h"

#include <vector>

#include "text/letter_case.h"

namespace ravnel {

std::string_view withoutTrailingSeparatorView(std::string_view path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == kPathSeparator) --end;
  return path.substr(0, end);
}

std::string_view lastComponentView(std::string_view path) {
  const std::string_view folder = withoutTrailingSeparatorView(path);
  if (folder.size() == 1 && folder[0] == kPathSeparator) return folder;
  const std::size_t at = folder.rfind(kPathSeparator);
  return at == std::string_view::npos ? folder : folder.substr(at + 1);
}

std::string withoutTrailingSeparator(std::string_view path) { return std::string(withoutTrailingSeparatorView(path)); }

std::string lastComponent(std::string_view path) { return std::string(lastComponentView(path)); }

std::string parentFolder(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string_view::npos) return ".";
  return withoutTrailingSeparator(path.substr(0, slash + 1));
}

std::string folderLabel(std::string_view folder) { return upperCase(lastComponent(folder)); }

std::string folderPrefix(std::string_view path, char separator) {
  std::string prefix;
  prefix.reserve(path.size() + 1);
  prefix.append(path);
  if (prefix.empty() || prefix.back() != separator) prefix.push_back(separator);
  return prefix;
}

std::string joinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folderPrefix(folder);
  path.append(name);
  return path;
}

std::string lexicallyNormal(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == kPathSeparator;
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t end = path.find(kPathSeparator);
    const std::string_view part = path.substr(0, end);
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (part == ".." && absolute) {
      continue;  // above the root is the root
    } else {
      parts.push_back(part);
    }
  }
  std::string out = absolute ? std::string(1, kPathSeparator) : std::string();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(kPathSeparator);
    out.append(parts[i]);
  }
  if (out.empty()) out = ".";
  return out;
}

}  // namespace ravnel
