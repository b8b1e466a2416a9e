#pragma once
// What "Add Files" and "Add Folders" empty before the walk, written out as HACKING's table has it,
// so the tests hold the code's own table (everyList) to it rather than to itself.
#include <set>
#include <string>

namespace ravnel::testing {

struct EmptyingRule {
  std::set<std::string> emptied;
  std::set<std::string> kept;
};

inline const EmptyingRule kAddFilesEmpties{
    {"lstFoundFiles", "List11", "List12", "List1", "List2", "List3", "List5", "List6", "List7", "List8", "List13",
     "List131"},
    {"List50", "List60", "List80", "List130"},
};

inline const EmptyingRule kAddFoldersEmpties{
    {"lstFoundFiles", "List11", "List50", "List60", "List80", "List130", "List131", "List1", "List13"},
    {"List12", "List2", "List3", "List5", "List6", "List7", "List8"},
};

}  // namespace ravnel::testing
