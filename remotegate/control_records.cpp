/*
 * Translates the text parameters of control requests into the binary records the recorder takes.
 * Each builder cuts fixed-position fields out of the parameters, fills a record structure and
 * returns its bytes with the record kind. Nothing is sent here, and no length is passed in, so the
 * caller must supply parameters long enough for the fields read.
 */
#include "remotegate/control_records.h"

#include <cstring>

#include "common/records/program_records.h"
#include "remotegate/protocol_parser.h"

namespace rgate {
namespace {

namespace rec = dvr::records;
namespace to = dvr::records::to_recorder;

struct PtzRow {
  const char* code;
  PtzCode value;
};

// Searched in this order; the preset codes B0..K9 come before "XX" and "PR".
constexpr PtzRow kPtzBefore[] = {
    {"UU", {1, 0, 0}},  {"RU", {1, 1, 0}},  {"RR", {1, 2, 0}},  {"RD", {1, 3, 0}},
    {"DD", {1, 4, 0}},  {"LD", {1, 5, 0}},  {"LL", {1, 6, 0}},  {"LU", {1, 7, 0}},
    {"FI", {1, 9, 0}},  {"FO", {1, 10, 0}}, {"ZI", {1, 11, 0}}, {"ZO", {1, 12, 0}},
    {"S1", {1, 13, 0}}, {"S2", {1, 14, 0}}, {"AA", {2, 8, 0}},  {"P1", {3, 0, 0}},
    {"P2", {3, 0, 1}},  {"P3", {3, 0, 2}},  {"TU", {4, 0, 0}},
};
constexpr PtzRow kPtzAfter[] = {{"XX", {0, 0, 0}}, {"PR", {5, 0, 0}}};

template <typename Record>
RecorderRecord Make(uint32_t kind, const Record& record) {
  // Copies the structure's bytes as they lie in memory, so Record must be a plain type without
  // pointers or owning members.
  return {kind, std::string(reinterpret_cast<const char*>(&record), sizeof record)};
}

uint32_t U32At(const char* bytes) {
  // Copied rather than cast, because the parameter text need not be aligned for a 32-bit read.
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

bool IsTwoX(const char* field) { return field[0] == 'X' && field[1] == 'X'; }

}  // namespace

// A code that is unknown or not two characters long gives a value-initialised PtzCode.
PtzCode LookupPtzCode(std::string_view code) {
  if (code.size() != 2) return {};
  for (const PtzRow& row : kPtzBefore)
    if (code == row.code) return row.value;
  // The letter counts tens and the digit ones, from B0 = 0 to K9 = 99; "C5" gives 10 x 1 + 5 = 15.
  if (code[0] >= 'B' && code[0] <= 'K' && code[1] >= '0' && code[1] <= '9')
    return {5, 0, static_cast<uint8_t>(10 * (code[0] - 'B') + (code[1] - '0'))};
  for (const PtzRow& row : kPtzAfter)
    if (code == row.code) return row.value;
  return {};
}

uint32_t ParseHexText(std::string_view text) {
  uint32_t value = 0;
  for (char c : text) {
    int digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // Digits of either case count alike: "1f" and "1F" both give 1 x 16 + 15 = 31.
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

RecorderRecord ColorQueryRecord(const char* params) {
  // The request is eight bytes long: the camera number and a zero word.
  const uint32_t camera[2] = {static_cast<uint32_t>(FieldToNumber(params, 0, 2)), 0};
  return {to::CDS_CAMERA_COLOR_REQUEST, std::string(reinterpret_cast<const char*>(camera), 8)};
}

RecorderRecord ColorSetRecord(const char* params) {
  rec::tagCAMERA_COLOR color;
  color.camera = static_cast<uint32_t>(FieldToNumber(params, 0, 2));
  color.brightness = static_cast<uint8_t>(FieldToNumber(params, 2, 3));
  color.contrast = static_cast<uint8_t>(FieldToNumber(params, 5, 3));
  color.saturation = static_cast<uint8_t>(FieldToNumber(params, 8, 3));
  color.hue = static_cast<uint8_t>(FieldToNumber(params, 11, 3));
  return Make(to::CDS_SET_CAMERA_COLOR, color);
}

RecorderRecord PtzRecord(const char* params) {
  // The text counts cameras from 1 and the record from 0, so "01" becomes 0.
  const int32_t camera = static_cast<int32_t>(FieldToNumber(params, 0, 2)) - 1;
  const std::string_view code(params + 2, 2);
  const char* value = params + 4;
  // Presets have a record type of their own and must leave before the table lookup, which also
  // knows "PR".
  if (code == "PR") {
    rec::tagPTZ_PRESET_COMMAND preset;
    preset.camera = camera;
    preset.ptzClass = rec::kPtzPreset;
    // The two characters are packed as raw bytes, the first one lowest, and not read as a number:
    // "12" gives 0x3231. "XX" stands for 0.
    preset.number = IsTwoX(value) ? 0
                                  : static_cast<uint32_t>(static_cast<uint8_t>(value[0])) |
                                        static_cast<uint32_t>(static_cast<uint8_t>(value[1])) << 8;
    return Make(to::CDS_PTZ_PRESET, preset);
  }
  const PtzCode row = LookupPtzCode(code);
  rec::tagPTZ_COMMAND ptz;
  ptz.camera = camera;
  ptz.ptzClass = row.ptzClass;
  ptz.command = row.command;
  ptz.action = IsTwoX(value) ? 0 : static_cast<uint8_t>(FieldToNumber(value, 0, 2));
  ptz.number = row.number;
  return Make(to::CDS_PTZ, ptz);
}

RecorderRecord RemoteCommandRecord(const char* params) {
  const int camera = static_cast<int>(FieldToNumber(params, 0, 2));
  rec::tagREMOTE_COMMAND command;
  command.code = static_cast<int16_t>(ParseHexText(std::string_view(params + 2, 2)));
  // Camera 99 becomes target -1, the same target RestartRecord uses.
  command.target = static_cast<int16_t>(camera == 99 ? -1 : camera);
  // Four raw bytes in the machine's byte order, not digits; the parameters must reach at least 8
  // bytes.
  command.argument = U32At(params + 4);
  return Make(to::CDS_REMOTE_COMMAND, command);
}

RecorderRecord RestartRecord() {
  rec::tagREMOTE_COMMAND command;
  command.code = rec::kRemoteRestart;
  command.target = -1;
  return Make(to::CDS_REMOTE_COMMAND, command);
}

// Two kinds meet here: `kind` goes inside the record, while `recordKind` labels the record for the
// recorder. Both are plain numbers, so the compiler does not notice a swap.
RecorderRecord OutputRecord(uint32_t kind, uint32_t recordKind, uint32_t index, uint32_t value) {
  rec::tagOUTPUT_COMMAND output;
  output.kind = kind;
  output.index = index;
  output.value = value;
  return Make(recordKind, output);
}

}  // namespace rgate
