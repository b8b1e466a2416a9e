// The catalogue builders on random scans: any folder and file names (separators inside names,
// ill-formed UTF-8, empty names), any run of folders, scan lists of unequal lengths. Afterwards
// every list is row-parallel and each tagged row is aligned with its plain list. The lists share
// their text; each is checked against a plain list of owned strings built a row at a time, the
// sorted ones by sorted insertion, also after the scan lists are emptied and the lists copied and
// moved.
#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "text/paths.h"
#include "text/letter_case.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace ravnel;

namespace {

constexpr int kMaxFiles = 3000;

void fillScan(FuzzedDataProvider& input, CatalogueLists& l) {
  std::string folder;
  while (input.remaining_bytes() > 0 && l.lstFoundFiles.count() < kMaxFiles) {
    if (folder.empty() || input.ConsumeBool()) folder = "/" + input.ConsumeRandomLengthString(48);
    l.addFound(folderPrefix(folder, '/'), input.ConsumeRandomLengthString(24));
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

void checkFiles(const CatalogueLists& l, const UnsortedStringList& box) {
  const int n = std::min({l.lstFoundFiles.count(), l.List11.count(), l.List12.count()});
  for (const StringList* list : {static_cast<const StringList*>(&l.List1), static_cast<const StringList*>(&l.List2),
                                 static_cast<const StringList*>(&l.List5), static_cast<const StringList*>(&l.List8),
                                 static_cast<const StringList*>(&l.List3), static_cast<const StringList*>(&l.List6),
                                 static_cast<const StringList*>(&l.List7), static_cast<const StringList*>(&l.List13),
                                 static_cast<const StringList*>(&box)})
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

using Plain = std::vector<std::string>;

// Sorted insertion one row at a time, after any equal rows, in a plain list of owned strings.
void insertSorted(Plain& rows, const SortedStringList& order, std::string row) {
  const auto place = std::upper_bound(
      rows.begin(), rows.end(), row, [&order](const std::string& a, const std::string& b) { return order.less(a, b); });
  rows.insert(place, std::move(row));
}

// The file and folder catalogues as plain lists of owned strings, filled a row at a time.
struct PlainCatalogue {
  Plain List1, List2, List5, List8, List3, List6, List13, List7, fileBox;
  Plain List80, List50, List131, List130, List60, folderBox;
};

PlainCatalogue plainFiles(const CatalogueLists& scan, const CatalogueLists& order) {
  PlainCatalogue p;
  const int n = std::min({scan.lstFoundFiles.count(), scan.List11.count(), scan.List12.count()});
  for (int k = 0; k < n; ++k) {
    p.List8.push_back(withoutTrailingSeparator(scan.List11.at(k)));
    p.List2.push_back(lowerCase(scan.List12.at(k)));
    p.List5.push_back(std::to_string(p.List2.size()));
    p.List1.emplace_back(scan.lstFoundFiles.at(k));
  }
  // Sorted insertion is quadratic; large scans are checked for order and alignment only.
  if (n > 400) return p;
  for (int k = 0; k < n; ++k) {
    insertSorted(p.List3, order.List3, p.List2[static_cast<std::size_t>(k)]);
    insertSorted(p.List6, order.List6, composeTagged(p.List2[static_cast<std::size_t>(k)], kFileTag, k + 1));
  }
  for (const std::string& name : p.List3) {
    p.fileBox.push_back(name);
    p.List13.push_back(name);
    insertSorted(p.List7, order.List7, name);
  }
  return p;
}

void plainFolders(const CatalogueLists& scan, const CatalogueLists& order, PlainCatalogue& p) {
  const int n = std::min(scan.lstFoundFiles.count(), scan.List11.count());
  for (int k = 0; k < n; ++k) {
    p.List80.push_back(withoutTrailingSeparator(scan.List11.at(k)));
    p.List50.push_back(std::to_string(p.List80.size()));
  }
  if (n > 400) return;
  for (std::size_t k = 0; k < p.List80.size(); ++k) {
    if (k > 0 && p.List80[k] == p.List80[k - 1]) continue;
    const std::string name = lowerCase(lastComponent(p.List80[k]));
    insertSorted(p.List130, order.List130, composeTagged(name, kFolderTag, static_cast<int>(k) + 1));
    insertSorted(p.List131, order.List131, name);
  }
  p.folderBox = p.List131;
  for (std::size_t k = 0; k < p.List80.size(); ++k)
    insertSorted(p.List60, order.List60, composeTagged(p.List80[k], kFileTag, static_cast<int>(k) + 1));
}

void checkAgainstPlain(const CatalogueLists& l, const UnsortedStringList& fileBox, const UnsortedStringList& folderBox,
                       const PlainCatalogue& p) {
  FUZZ_CHECK(l.List1.rows() == p.List1);
  FUZZ_CHECK(l.List2.rows() == p.List2);
  FUZZ_CHECK(l.List5.rows() == p.List5);
  FUZZ_CHECK(l.List8.rows() == p.List8);
  FUZZ_CHECK(l.List80.rows() == p.List80);
  FUZZ_CHECK(l.List50.rows() == p.List50);
  if (p.List1.size() <= 400) {
    FUZZ_CHECK(l.List3.rows() == p.List3);
    FUZZ_CHECK(l.List6.rows() == p.List6);
    FUZZ_CHECK(l.List13.rows() == p.List13);
    FUZZ_CHECK(l.List7.rows() == p.List7);
    FUZZ_CHECK(fileBox.rows() == p.fileBox);
  }
  if (p.List80.size() <= 400) {
    FUZZ_CHECK(l.List131.rows() == p.List131);
    FUZZ_CHECK(l.List130.rows() == p.List130);
    FUZZ_CHECK(l.List60.rows() == p.List60);
    FUZZ_CHECK(folderBox.rows() == p.folderBox);
  }
}

void checkFolders(const CatalogueLists& l, const UnsortedStringList& box) {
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
  const CatalogueLists scan = lists;  // the scan lists as the walk left them
  UnsortedStringList fileRows;
  buildFileCatalogue(lists, fileRows);
  checkFiles(lists, fileRows);
  UnsortedStringList folderRows;
  buildFolderCatalogue(lists, folderRows);
  checkFolders(lists, folderRows);
  PlainCatalogue plain = plainFiles(scan, lists);
  plainFolders(scan, lists, plain);
  checkAgainstPlain(lists, fileRows, folderRows, plain);

  // The catalogue's rows are views into text the lists share: they must outlive the scan lists
  // (the finish step empties lstFoundFiles), survive copies and moves, and leave a copy whole when
  // the original is rebuilt.
  lists.lstFoundFiles.clear();
  lists.List11.remove(0);
  CatalogueLists copied = lists;
  CatalogueLists moved = std::move(lists);
  lists = CatalogueLists();
  checkAgainstPlain(copied, fileRows, folderRows, plain);
  checkAgainstPlain(moved, fileRows, folderRows, plain);
  moved = scan;
  UnsortedStringList rebuiltRows;
  buildFileCatalogue(moved, rebuiltRows);  // building again replaces, never appends
  checkFiles(moved, rebuiltRows);
  checkAgainstPlain(copied, fileRows, folderRows, plain);
  copied = CatalogueLists();
  FUZZ_CHECK(fileRows.rows() == rebuiltRows.rows());
  return 0;
}
