#include "catalogue/folder_name.h"

#include "catalogue/text.h"

namespace ravnel {

std::string withoutTrailingSeparator(std::string_view path) {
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

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  if (!path.empty() && path.back() != kPathSeparator) path.push_back(kPathSeparator);
  path.append(name);
  return path;
}

}  // namespace ravnel
