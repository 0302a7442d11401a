#pragma once
// How a device type's lines are laid out: the transaction kinds (section
// "TRANS_EVENT") and search fields (section "POS_SEARCH") of its file
// DV/devtype%d.ini, fields split at "SPLIT1" of "GENERAL" (default the
// control character 7), sub-fields at "SPLIT2" (default 8). At most
// kMaxKinds kinds and kMaxFields fields are read; values longer than 255
// characters are cut.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rgate {

// The four position tests a kind or a field may switch on.
struct PositionTests {
  int flag = 0;  // first digit of the position code
  bool beginsWithNumber = false, endsWithNumber = false;
  bool beginsWithNonNumber = false, endsWithNonNumber = false;
  bool Any() const {
    return beginsWithNumber || endsWithNumber || beginsWithNonNumber || endsWithNonNumber;
  }
  bool Pass(const std::string& line) const;
};

struct tagTRANS_EVENT_DEF {
  int number = -1;  // -1: not in use
  std::string name;
  PositionTests position;
  std::string required;
  std::string excluded;
};

struct tagPOS_SEARCH_DEF {
  std::string name;  // "Transaction", "Amount", "Employee" or another
  PositionTests position;
  int columnFlag = 0;
  int startColumn = 0, endColumn = 0;
  int labelFlag = 0;
  int valueKind = 0;    // 1 from the label's last character, 2 the label less its last
  int extractMode = 0;  // 0..3, see ExtractValue
  char separator = 0;
  std::string label;
  std::string excluded;
};

struct PosDeviceType {
  static constexpr int kMaxKinds = 256;
  static constexpr int kMaxFields = 256;
  std::vector<tagTRANS_EVENT_DEF> kinds;
  std::vector<tagPOS_SEARCH_DEF> fields;
};

// Empty definitions when the file is missing.
PosDeviceType LoadPosDeviceType(const std::filesystem::path& deviceTypeFile);

}  // namespace rgate
