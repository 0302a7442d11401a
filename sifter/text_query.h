#pragma once
// The text search's conditions: the three condition rows of the TEXT panel
// turned into the search parameters, the entries of a row's item list, the
// device types the lists come from, and the query the text worker reads
// the text database with. RecordKit (platform/recordkit) builds the
// statements: every typed value is bound to a placeholder, never written
// into the SQL text; the connection text comes from RecordKit's own
// settings, never from typed input.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/recordkit/record_kit.h"
#include "platform/win/systime.h"

namespace sifter {

inline constexpr int kTextConditions = 3;
inline constexpr int kAllCameras = recordkit::kAllTextCameras;  // the camera list's "All Camear"
inline constexpr size_t kValueBytes = 50;                       // a typed value: 49 characters

// A search parameter (108 bytes).
#pragma pack(push, 1)
struct _tagSEARCHPARAM {
  int32_t item;              // -2 no condition, -1 full-text search, else the item's index
  char value[kValueBytes];   // zero-terminated
  uint8_t valueOperator;     // 0 a plain value, 2 the lower end of a range
  char rangeEnd[kValueBytes];
  uint8_t rangeOperator;     // 4 with a range end, else 0
  uint8_t reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(_tagSEARCHPARAM) == 108);

inline constexpr int kNoCondition = -2;
inline constexpr int kFullTextItem = -1;
inline constexpr uint8_t kValueIsLowerEnd = 2;
inline constexpr uint8_t kRangeEndGiven = 4;

// The data word of an item list entry: the item's index in the low 16
// bits (255 "[No Select]", 254 "Full Text Search"), its kind in the high
// 16: 0 a fixed condition (nothing typed), 1 a value, 2 a value and an
// optional range end.
inline constexpr uint32_t kNoSelectData = 255;
inline constexpr uint32_t kFullTextData = 0x100FE;
inline constexpr int kKindFixed = 0, kKindValue = 1, kKindRange = 2;
inline uint32_t ItemData(int index, int kind) { return static_cast<uint32_t>(index) | static_cast<uint32_t>(kind) << 16; }
inline int KindOfData(uint32_t data) { return static_cast<int>(data >> 16); }

// An item's kind: a number takes a value and a range end; a word a value.
int ItemKindOf(const recordkit::_tagITEMSEARCHINFO& item);

struct ItemEntry {
  std::string name;
  uint32_t data;
};
// One condition list for a device type: "[No Select]" (`noSelect`); from
// device type 2 on also "Full Text Search" (`fullText`) and, when the type's
// definitions load, its searchable items in their order.
std::vector<ItemEntry> ItemEntries(recordkit::CRecordKitExt& kit, int deviceType, const std::string& noSelect,
                                   const std::string& fullText);

// A condition row as the operator left it.
struct ConditionRow {
  uint32_t itemData = kNoSelectData;
  bool rangeChecked = false;
  std::string value, rangeEnd;
};
// The row's parameter; values longer than 49 characters are cut.
_tagSEARCHPARAM ParamOfRow(const ConditionRow& row);

// What the text worker reads: the camera (0-based, or kAllCameras), the
// span as "YYYYMMDDhhmmss" texts and the three parameters.
struct TextQuery {
  int camera = 0;
  std::string start, end;
  std::array<_tagSEARCHPARAM, kTextConditions> params{};
};
// RecordKit's conditions of the parameters (a parameter without condition
// left out; a plain number value is the range from it to itself).
std::vector<recordkit::_tagSEARCHPARAM> RecordKitParams(const std::array<_tagSEARCHPARAM, kTextConditions>& params);
// The statement of one page of the query (RecordKit's, with bound values).
bool QueryPage(const recordkit::CRecordKitExt& kit, const TextQuery& query, const recordkit::TextPage& page,
               recordkit::SelectStatement& statement);

// The query of the panel: false unless the device type's definitions load,
// RecordKit gives its connection text and builds the statement.
bool BuildQuery(recordkit::CRecordKitExt& kit, int deviceType, int camera, const win::SYSTEMTIME& start,
                const win::SYSTEMTIME& end, const std::array<ConditionRow, kTextConditions>& rows,
                std::string& connection, TextQuery& query);

// The device type of an all-camera search: "devmap.ini" in the program
// folder, [TYPES] TYPE1 (default 0) when LEN is 1, else -1 (then the camera
// list has no all-camera entry).
int AllCameraDeviceType(const std::filesystem::path& programFolder);
// The device type of the camera list's entry: the all-camera type for
// kAllCameras, else the capture device bound to the camera (-1: none).
int DeviceTypeOfCamera(int camera, const std::filesystem::path& programFolder);

}  // namespace sifter
