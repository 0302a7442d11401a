/*
 * Turns the condition rows of a text search into a query on the text table, and finds the item
 * list and device type those rows depend on. Each row becomes a fixed-size parameter, and the
 * parameters become record kit conditions only when a page is asked for. BuildQuery loads the
 * definitions, converts rows and times, and tries one page before it hands anything back.
 * QueryPage then makes the statement for a page from that stored query, using a kit that already
 * has its definitions loaded.
 */
#include "sifter/text_query.h"

#include <cstdio>
#include <cstring>

#include "common/config/capture_settings.h"
#include "common/config/device_type_files.h"
#include "platform/win/profile.h"

namespace sifter {

namespace {

// These are compared with the low 16 bits of the item data, so a real item at index 254 or 255
// would be taken for one of them.
constexpr uint32_t kItemNoSelect = 255, kItemFullText = 254;
constexpr size_t kQueryBytes = 1024, kConnectionBytes = 255;

// Cuts what does not fit, so 60 characters become 49 and the terminator.
void CopyValue(char (&to)[kValueBytes], const std::string& from) {
  const size_t n = std::min(from.size(), kValueBytes - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

std::string TimeText(const win::SYSTEMTIME& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

template <size_t N>
void CopyText(char (&to)[N], const char* from) {
  std::snprintf(to, N, "%s", from);
}

}  // namespace

// Only kind 2 takes a range end; every other number is treated as a single value.
int ItemKindOf(const recordkit::_tagITEMSEARCHINFO& item) { return item.kind == 2 ? kKindRange : kKindValue; }

std::vector<ItemEntry> ItemEntries(recordkit::CRecordKitExt& kit, int deviceType, const std::string& noSelect,
                                   const std::string& fullText) {
  std::vector<ItemEntry> entries{{noSelect, kNoSelectData}};
  // This also covers -1, a camera bound to no device.
  if (deviceType <= 1) return entries;
  entries.push_back({fullText, kFullTextData});
  if (!kit.LoadData(deviceType)) return entries;
  std::vector<recordkit::_tagITEMSEARCHINFO> items(static_cast<size_t>(kit.GetItemSearchElementsCount(deviceType)));
  // The list shrinks to the number actually filled in, so no blank items are offered.
  items.resize(static_cast<size_t>(kit.GetItemSearchElement(deviceType, items.data(), static_cast<int>(items.size()))));
  // The name may fill its array without a terminator, hence the bounded length. The position i
  // becomes the item's index in the query.
  for (size_t i = 0; i < items.size(); ++i)
    entries.push_back({std::string(items[i].name, strnlen(items[i].name, sizeof items[i].name)),
                       ItemData(static_cast<int>(i), ItemKindOf(items[i]))});
  return entries;
}

_tagSEARCHPARAM ParamOfRow(const ConditionRow& row) {
  _tagSEARCHPARAM p{};
  const uint32_t index = row.itemData & 0xFFFF;
  p.item = index == kItemNoSelect ? kNoCondition : index == kItemFullText ? kFullTextItem : static_cast<int32_t>(index);
  if (p.item == kNoCondition) return p;
  const std::string& value = row.value;
  // A range end left in the field counts only while the box is ticked.
  const std::string rangeEnd = row.rangeChecked ? row.rangeEnd : std::string();
  if (!value.empty()) {
    CopyValue(p.value, value);
    p.valueOperator = row.rangeChecked ? kValueIsLowerEnd : 0;
  }
  if (!rangeEnd.empty()) {
    CopyValue(p.rangeEnd, rangeEnd);
    p.rangeOperator = kRangeEndGiven;
  }
  return p;
}

std::vector<recordkit::_tagSEARCHPARAM> RecordKitParams(const std::array<_tagSEARCHPARAM, kTextConditions>& params) {
  std::vector<recordkit::_tagSEARCHPARAM> out;
  for (const _tagSEARCHPARAM& p : params) {
    // No condition is -2, below full text at -1, so this drops only the empty rows.
    if (p.item < kFullTextItem) continue;
    recordkit::_tagSEARCHPARAM k{};
    k.index = p.item;
    if (p.item == kFullTextItem) {
      if (p.value[0] == '\0') continue;
      CopyText(k.text, p.value);
    } else {
      CopyText(k.value1, p.value);
      // The upper end is the typed range end if there is one, empty for "from 5 on", and otherwise
      // the value itself, so 12 alone means 12 to 12.
      CopyText(k.value2, p.rangeOperator == kRangeEndGiven ? p.rangeEnd
                         : p.valueOperator == kValueIsLowerEnd ? ""
                                                               : p.value);
    }
    out.push_back(k);
  }
  return out;
}

bool QueryPage(const recordkit::CRecordKitExt& kit, const TextQuery& query, const recordkit::TextPage& page,
               recordkit::SelectStatement& statement) {
  const std::vector<recordkit::_tagSEARCHPARAM> params = RecordKitParams(query.params);
  recordkit::TextPage wanted = page;
  // The camera of the query replaces whatever the page carries.
  wanted.camera = query.camera;
  return kit.GetSelectQueryByItemIndex(0, query.start.c_str(), query.end.c_str(), params.data(),
                                       static_cast<int>(params.size()), 0, wanted, kQueryBytes, statement) != 0;
}

bool BuildQuery(recordkit::CRecordKitExt& kit, int deviceType, int camera, const win::SYSTEMTIME& start,
                const win::SYSTEMTIME& end, const std::array<ConditionRow, kTextConditions>& rows,
                std::string& connection, TextQuery& query) {
  char text[kConnectionBytes] = {};
  if (!kit.LoadData(deviceType) || !kit.GetConnectionString(text, sizeof text)) return false;
  TextQuery built;
  built.camera = camera;
  for (int i = 0; i < kTextConditions; ++i) built.params[static_cast<size_t>(i)] = ParamOfRow(rows[static_cast<size_t>(i)]);
  built.start = TimeText(start);
  built.end = TimeText(end);
  recordkit::SelectStatement statement;
  // The trial statement is thrown away; it only shows that the query can be made. The caller's
  // connection and query are set after it, so a failure leaves them untouched.
  if (!QueryPage(kit, built, {}, statement)) return false;
  connection = text;
  query = std::move(built);
  return true;
}

int AllCameraDeviceType(const std::filesystem::path& programFolder) {
  const std::filesystem::path map = dvr::config::DeviceMapFile(programFolder);
  // Item lists belong to one device type, so a search over all cameras has a type only if the map
  // names exactly one.
  if (win::GetPrivateProfileInt("TYPES", "LEN", 0, map) != 1) return -1;
  return win::GetPrivateProfileInt("TYPES", "TYPE1", 0, map);
}

int DeviceTypeOfCamera(int camera, const std::filesystem::path& programFolder) {
  if (camera == kAllCameras) return AllCameraDeviceType(programFolder);
  return dvr::config::CCaptureSettings().CameraDeviceType(camera);
}

}  // namespace sifter
