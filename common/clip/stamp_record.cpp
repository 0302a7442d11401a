/*
 * Packs the details of an export into the fixed 444-byte record and unpacks them again. Encoding
 * writes the key in clear at the front and scrambles the other numbers and texts with it at fixed
 * offsets, so decoding has to read and check the key before anything else. The Put and Get helpers
 * come in pairs that must agree on offset, digit class and byte order; changing one side alone
 * makes existing stamps read back wrongly.
 */
#include "common/clip/stamp_record.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <random>

namespace clip::stamp {
namespace {

uint32_t Multiplier(int digitClass) {
  switch (digitClass) {
    case 2: return kMultiplierClass2;
    case 3: return kMultiplierClass3;
    case 4: return kMultiplierClass4;
    case 5: return kMultiplierClass5;
    default: return kMultiplierOther;
  }
}

// Offsets inside the record.
constexpr size_t kKeyOffset = 0;
// Each offset is the previous one plus the size of that field: a time takes 6 * 4 = 24 bytes, so 4
// + 24 = 28 and 28 + 24 = 52. The last text ends at 401 + 40 = 441, which leaves 3 zero bytes up
// to 444.
constexpr size_t kExportOffset = 4;
constexpr size_t kRecordingOffset = 28;
constexpr size_t kCameraOffset = 52;
constexpr size_t kCameraNameOffset = 56;
constexpr size_t kSiteNameOffset = 66;
constexpr size_t kProductIdOffset = 321;
constexpr size_t kOwnerOffset = 361;
constexpr size_t kOrganisationOffset = 401;

// Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(StampRecordBytes& r, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(std::span<const uint8_t, kRecordSize> r, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(r[offset + i]) << (8 * i);
  return v;
}

// The six numbers of a time: the year in class 4, the others in class 2.
void PutTime(StampRecordBytes& r, size_t offset, uint32_t key, const StampTime& t) {
  const uint32_t values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  // With key 5 the year 2026 becomes 2026 + 5 * 1259 = 8321 and month 12 becomes 12 + 5 * 37 =
  // 197.
  for (int i = 0; i < 6; ++i)
    PutU32(r, offset + 4 * i, ScrambleStampNumber(key, i == 0 ? 4 : 2, values[i]));
}

StampTime GetTime(std::span<const uint8_t, kRecordSize> r, size_t offset, uint32_t key) {
  uint32_t v[6];
  for (int i = 0; i < 6; ++i)
    v[i] = UnscrambleStampNumber(key, i == 0 ? 4 : 2, GetU32(r, offset + 4 * i));
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void PutText(StampRecordBytes& r, size_t offset, size_t size, uint32_t key,
             std::string_view text) {
  std::span<uint8_t> field(r.data() + offset, size);
  // A text that fills its field gets no terminating zero; a shorter one relies on the caller
  // having zeroed the rest of the record.
  const size_t n = std::min(size, text.size());
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    // With key 9 the mask is 0x11, so a stored 0x11 would turn into 0 and end the text there.
    field[i] = (c != 0 && c < 0x20) ? '?' : c;
  }
  // A text that stops inside the field stops at its first zero byte.
  ScrambleStampText(key, field);
}

std::string GetText(std::span<const uint8_t, kRecordSize> r, size_t offset, size_t size,
                    uint32_t key) {
  const uint8_t* begin = r.data() + offset;
  // The end is looked for before unscrambling, because zero bytes are stored unchanged; without
  // one the whole field is the text.
  const auto* zero = static_cast<const uint8_t*>(std::memchr(begin, 0, size));
  std::string text(reinterpret_cast<const char*>(begin), zero ? zero - begin : size);
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
  ScrambleStampText(key, bytes);
  return text;
}

}  // namespace

uint32_t ScrambleStampNumber(uint32_t key, int digitClass, uint32_t value) {
  return value == 0 ? 0 : value + key * Multiplier(digitClass);
}

uint32_t UnscrambleStampNumber(uint32_t key, int digitClass, uint32_t stored) {
  return stored == 0 ? 0 : stored - key * Multiplier(digitClass);
}

void ScrambleStampText(uint32_t key, std::span<uint8_t> field) {
  const auto mask = static_cast<uint8_t>(kTextConstant - key);
  for (uint8_t& b : field)
    if (b != 0) b ^= mask;
}

StampTime ParseRecordingTime(std::string_view text) {
  uint32_t v[6] = {};
  for (int i = 0; i < 6 && !text.empty(); ++i) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    uint32_t n = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    // The whole item must be a number: "12x" stops at the x and a value beyond 32 bits sets ec, so
    // both leave the 0 in place.
    if (ec == std::errc() && end == item.data() + item.size()) v[i] = n;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

uint32_t DrawStampKey() {
  std::random_device device;
  const uint32_t key = device() % 10;
  // Key 0 would leave the numbers unscrambled and be refused on decoding. Its substitute makes 7
  // the result of two draws out of ten.
  return key == 0 ? kSubstituteKey : key;
}

StampTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The tm structure counts years from 1900 and months from 0.
  return {static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
          static_cast<uint32_t>(tm.tm_mday),        static_cast<uint32_t>(tm.tm_hour),
          static_cast<uint32_t>(tm.tm_min),         static_cast<uint32_t>(tm.tm_sec)};
}

StampRecordBytes EncodeStampRecord(const StampFields& f) {
  // Zeroed first, so the unused bytes of a short text end it and the tail of the record has fixed
  // content.
  StampRecordBytes r{};
  PutU32(r, kKeyOffset, f.key);
  PutTime(r, kExportOffset, f.key, f.exported);
  PutTime(r, kRecordingOffset, f.key, f.recorded);
  PutU32(r, kCameraOffset, ScrambleStampNumber(f.key, 2, f.camera));
  PutText(r, kCameraNameOffset, kCameraNameSize, f.key, f.cameraName);
  PutText(r, kSiteNameOffset, kSiteNameSize, f.key, f.siteName);
  PutText(r, kProductIdOffset, kOwnerFieldSize, f.key, f.productId);
  PutText(r, kOwnerOffset, kOwnerFieldSize, f.key, f.owner);
  PutText(r, kOrganisationOffset, kOwnerFieldSize, f.key, f.organisation);
  return r;
}

std::optional<StampFields> DecodeStampRecord(std::span<const uint8_t, kRecordSize> r) {
  StampFields f;
  f.key = GetU32(r, kKeyOffset);
  if (f.key < 1 || f.key > 9) return std::nullopt;
  f.exported = GetTime(r, kExportOffset, f.key);
  f.recorded = GetTime(r, kRecordingOffset, f.key);
  f.camera = UnscrambleStampNumber(f.key, 2, GetU32(r, kCameraOffset));
  f.cameraName = GetText(r, kCameraNameOffset, kCameraNameSize, f.key);
  f.siteName = GetText(r, kSiteNameOffset, kSiteNameSize, f.key);
  f.productId = GetText(r, kProductIdOffset, kOwnerFieldSize, f.key);
  f.owner = GetText(r, kOwnerOffset, kOwnerFieldSize, f.key);
  f.organisation = GetText(r, kOrganisationOffset, kOwnerFieldSize, f.key);
  return f;
}

}  // namespace clip::stamp
