// The catalogue builders on random scans: any folder and file names (separators inside names,
// ill-formed UTF-8, empty names), any run of folders, scan lists of unequal lengths. Afterwards
// every list is row-parallel and each tagged row is aligned with its plain list.
#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "catalogue/folder_name.h"
#include "catalogue/text.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>

using namespace ravnel;

namespace {

constexpr int kMaxFiles = 3000;

void fillScan(FuzzedDataProvider& input, CatalogueLists& l) {
  std::string folder;
  while (input.remaining_bytes() > 0 && l.lstFoundFiles.count() < kMaxFiles) {
    if (folder.empty() || input.ConsumeBool()) folder = "/" + input.ConsumeRandomLengthString(48);
    const std::string name = input.ConsumeRandomLengthString(24);
    const std::string prefix = folderPrefix(folder, '/');
    l.List11.append(prefix);
    l.List12.append(name);
    l.lstFoundFiles.append(prefix + name);
  }
  // A walk cut off by a failure may leave the lists one row apart.
  if (!l.List12.empty() && l.List12.count() % 7 == 3) l.List12.remove(l.List12.count() - 1);
  if (!l.List11.empty() && l.List11.count() % 11 == 5) l.List11.remove(l.List11.count() - 1);
}

int arrivalOf(const SortedStringList& tagged, int row, std::string_view* name) {
  const auto entry = readTagged(tagged.at(row), tagged.separator());
  FUZZ_CHECK(entry.has_value());
  const auto value = arrivalValue(entry->arrival);
  FUZZ_CHECK(value.has_value());
  *name = entry->name;
  return *value;
}

void checkSorted(const SortedStringList& list) {
  for (int j = 1; j < list.count(); ++j) FUZZ_CHECK(!list.less(list.at(j), list.at(j - 1)));
}

void checkFiles(const CatalogueLists& l, const StringList& box) {
  const int n = std::min({l.lstFoundFiles.count(), l.List11.count(), l.List12.count()});
  for (const RowList* list : {static_cast<const RowList*>(&l.List1), static_cast<const RowList*>(&l.List2),
                              static_cast<const RowList*>(&l.List5), static_cast<const RowList*>(&l.List8),
                              static_cast<const RowList*>(&l.List3), static_cast<const RowList*>(&l.List6),
                              static_cast<const RowList*>(&l.List7), static_cast<const RowList*>(&l.List13),
                              static_cast<const RowList*>(&box)})
    FUZZ_CHECK(list->count() == n);
  for (int k = 0; k < n; ++k) {
    FUZZ_CHECK(l.List1.at(k) == l.lstFoundFiles.at(k));
    FUZZ_CHECK(l.List2.at(k) == lowerCase(l.List12.at(k)));
    FUZZ_CHECK(l.List5.at(k) == std::to_string(k + 1));
    FUZZ_CHECK(l.List8.at(k) == withoutTrailingSeparator(l.List11.at(k)));
  }
  checkSorted(l.List3);
  checkSorted(l.List6);
  FUZZ_CHECK(l.List7.rows() == l.List3.rows());
  FUZZ_CHECK(l.List13.rows() == l.List3.rows());
  FUZZ_CHECK(box.rows() == l.List3.rows());
  // The builders sort in one go; the order must be the one that inserting row by row would leave.
  if (n <= 200) {
    SortedStringList byInsert{kFileTag};
    for (int k = 0; k < n; ++k) byInsert.insert(composeTagged(l.List2.at(k), kFileTag, k + 1));
    FUZZ_CHECK(byInsert.rows() == l.List6.rows());
    SortedStringList plainByInsert;
    for (int k = 0; k < n; ++k) plainByInsert.insert(l.List2.at(k));
    FUZZ_CHECK(plainByInsert.rows() == l.List3.rows());
  }
  std::set<int> arrivals;
  for (int j = 0; j < n; ++j) {
    std::string_view name;
    const int arrival = arrivalOf(l.List6, j, &name);
    FUZZ_CHECK(name == l.List3.at(j));
    FUZZ_CHECK(arrival <= n && l.List2.at(arrival - 1) == l.List3.at(j));
    FUZZ_CHECK(arrivals.insert(arrival).second);
  }
}

void checkFolders(const CatalogueLists& l, const StringList& box) {
  const int n = std::min(l.lstFoundFiles.count(), l.List11.count());
  FUZZ_CHECK(l.List80.count() == n && l.List50.count() == n && l.List60.count() == n);
  int runs = 0;
  for (int k = 0; k < n; ++k) {
    FUZZ_CHECK(l.List80.at(k) == withoutTrailingSeparator(l.List11.at(k)));
    FUZZ_CHECK(l.List50.at(k) == std::to_string(k + 1));
    if (k == 0 || l.List80.at(k) != l.List80.at(k - 1)) ++runs;
  }
  FUZZ_CHECK(l.List131.count() == runs && l.List130.count() == runs && box.count() == runs);
  FUZZ_CHECK(box.rows() == l.List131.rows());
  checkSorted(l.List131);
  checkSorted(l.List130);
  checkSorted(l.List60);
  for (int j = 0; j < runs; ++j) {
    std::string_view name;
    const int arrival = arrivalOf(l.List130, j, &name);
    FUZZ_CHECK(name == l.List131.at(j));
    FUZZ_CHECK(arrival <= n && (arrival == 1 || l.List80.at(arrival - 2) != l.List80.at(arrival - 1)));
    FUZZ_CHECK(lowerCase(lastComponent(l.List80.at(arrival - 1))) == name);
  }
  std::set<int> arrivals;
  for (int j = 0; j < n; ++j) {
    std::string_view path;
    const int arrival = arrivalOf(l.List60, j, &path);
    FUZZ_CHECK(arrival <= n && l.List80.at(arrival - 1) == path);
    FUZZ_CHECK(arrivals.insert(arrival).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  CatalogueLists lists;
  fillScan(input, lists);
  StringList fileRows;
  find(lists, fileRows);
  checkFiles(lists, fileRows);
  StringList folderRows;
  findFolders(lists, folderRows);
  checkFolders(lists, folderRows);
  // Building again replaces, never appends.
  find(lists, fileRows);
  checkFiles(lists, fileRows);
  return 0;
}
