/*
 * Works out which group an opened file belongs to and which entries should record its path,
 * without writing anything itself. The caller carries out the returned plan.
 */
#include "journal/opened_file.h"

#include "journal/skin_file.h"

namespace journal {

namespace {

bool IsBackupName(std::string_view fileName) {
  // The last dot counts: "a.bak.log" is no backup, and neither is "a.BAK", since case matters.
  const size_t dot = fileName.rfind('.');
  return dot != std::string_view::npos && fileName.substr(dot + 1) == "bak";
}

}  // namespace

OpenedFilePlan PlanOpenedFile(int mode, int headerByte, std::string_view fileName, int currentGroup,
                              int selectedGroup, int groupCount) {
  const bool backup = IsBackupName(fileName);
  OpenedFilePlan plan;
  plan.backData = backup;
  // With 3 groups, header bytes 1 to 3 settle the plan here; 0 or 4 goes on to the fallback below.
  if (mode == kLogMode && headerByte >= 1 && headerByte <= groupCount) {
    plan.flagGroup = headerByte;
    plan.writeGroup = headerByte;
    plan.writeBack = backup;
    return plan;
  }
  plan.flagGroup = currentGroup;
  if (backup) {
    plan.writeGroup = currentGroup;
    plan.writeBack = true;
  } else if (mode == kLogMode) {
    plan.writeGroup = selectedGroup;
  }
  plan.writeTreeOne = mode == kEventMode;
  return plan;
}

}  // namespace journal
