/*
 * Plain text operations on paths, which never look at the disk: cutting trailing separators,
 * taking the last component, and joining folder and name.
 */
#include "catalogue/folder_name.h"

#include "catalogue/text.h"

namespace ravnel {

std::string withoutTrailingSeparator(std::string_view path) {
  // With / as the separator, /music// becomes /music; the first character is never cut, so the
  // root stays /.
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == kPathSeparator) --end;
  return std::string(path.substr(0, end));
}

std::string lastComponent(std::string_view path) {
  std::string folder = withoutTrailingSeparator(path);
  if (folder.size() == 1 && folder[0] == kPathSeparator) return folder;
  const std::size_t at = folder.rfind(kPathSeparator);
  return at == std::string::npos ? folder : folder.substr(at + 1);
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
  // An empty folder must skip folderPrefix, which would put a separator in front of the name.
  if (folder.empty()) return std::string(name);
  std::string path = folderPrefix(folder);
  path.append(name);
  return path;
}

}  // namespace ravnel
