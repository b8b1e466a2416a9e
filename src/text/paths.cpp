#include "text/paths.h"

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

}  // namespace ravnel
