#pragma once
// Where a log or backup file the user opens is shown: the group whose data
// file (or back data file, for the extension "bak" exactly) it becomes. In
// log mode the file's header names its group (byte 0; one outside the
// tree's groups counts as none, and then the group shown now takes it); in
// event mode it is also the first group's data file.

#include <string_view>

namespace journal {

struct OpenedFilePlan {
  bool writeTreeOne = false;  // TREE_DATA DATAFILE_1 (event mode)
  int flagGroup = 0;          // the group whose back-data flag is set or cleared (0: none)
  bool backData = false;      // the flag's new value
  int writeGroup = 0;         // the group whose DATAFILE_<n> gets the path (0: none)
  bool writeBack = false;     // in BACK_DATA, else TREE_DATA
  bool operator==(const OpenedFilePlan&) const = default;
};

OpenedFilePlan PlanOpenedFile(int mode, int headerByte, std::string_view fileName, int currentGroup,
                              int selectedGroup, int groupCount);

}  // namespace journal
