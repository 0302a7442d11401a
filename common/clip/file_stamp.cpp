/*
 * Puts a fixed-size trailer on exported pictures and videos and reads it back. Both append
 * functions gather the record through NewFields and lay it out with BuildTrailer; they differ in
 * the check block and in how they write. A JPEG is loaded whole, cut after its last end marker and
 * rewritten, while an AVI is simply appended to. ReadStamp takes the same layout apart and, for a
 * JPEG, recomputes the sums with the stride indexes stored in the trailer.
 */
#include "common/clip/file_stamp.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "common/clip/stamp_owner.h"

namespace clip::stamp {
namespace {

constexpr uint8_t kEoi[2] = {0xFF, 0xD9};

bool IsEoiAt(std::span<const uint8_t> d, size_t i) {
  return i + 1 < d.size() && d[i] == kEoi[0] && d[i + 1] == kEoi[1];
}

// Without a marker the result is the data size, so the checksum then runs over everything.
size_t FirstEoi(std::span<const uint8_t> d) {
  for (size_t i = 0; i + 1 < d.size(); ++i)
    if (IsEoiAt(d, i)) return i;
  return d.size();
}

// The offset of the last marker, or nullopt.
std::optional<size_t> LastEoi(std::span<const uint8_t> d) {
  // i is the end of the pair under test; stopping at 2 keeps i - 2 from wrapping and lets data
  // shorter than a marker fall through to nullopt.
  for (size_t i = d.size(); i >= 2; --i)
    if (IsEoiAt(d, i - 2)) return i - 2;
  return std::nullopt;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The camera number is stored as given, so callers must pass it 1-based.
StampFields NewFields(uint32_t camera, std::string_view cameraName,
                      std::string_view recordingTime, std::string_view siteName) {
  StampFields f;
  f.key = DrawStampKey();
  f.exported = LocalTimeNow();
  f.recorded = ParseRecordingTime(recordingTime);
  f.camera = camera;
  f.cameraName = cameraName;
  f.siteName = siteName;
  const OwnerInfo owner = ReadOwnerInfo();
  f.productId = owner.productId;
  f.owner = owner.owner;
  f.organisation = owner.organisation;
  return f;
}

}  // namespace

std::optional<CheckBlock> ComputeStampChecksum(std::span<const uint8_t> data, uint8_t index1,
                                               uint8_t index2) {
  if (index1 >= kStrides1.size() || index2 >= kStrides2.size()) return std::nullopt;
  const uint32_t stride1 = kStrides1[index1], stride2 = kStrides2[index2];
  uint32_t sum1 = 0, sum2 = 0;
  const size_t end = FirstEoi(data);
  for (size_t i = 0; i < end; ++i) {
    // Both sums sample offset 0 and then every stride-th byte. The wrap at 256 comes before the
    // second modulus, so a total of 300 is first cut to 44; swapping the two would change the
    // stored sums.
    if (i % stride1 == 0) sum1 = ((sum1 + data[i]) % 256) % kSumModulus;
    if (i % stride2 == 0) sum2 = ((sum2 + data[i]) % 256) % kSumModulus;
  }
  return CheckBlock{index1, index2, static_cast<uint8_t>(sum1), static_cast<uint8_t>(sum2)};
}

bool HasJpegStamp(std::span<const uint8_t> file) {
  // The two extra bytes guarantee that at - 2 below stays inside the file.
  if (file.size() < kTrailerSize + 2) return false;
  const size_t at = file.size() - kTrailerSize;
  return file[at] == kMarker[0] && file[at + 1] == kMarker[1] && IsEoiAt(file, at - 2);
}

std::array<uint8_t, kTrailerSize> BuildTrailer(const StampFields& fields, CheckBlock check) {
  std::array<uint8_t, kTrailerSize> t{};
  t[0] = kMarker[0];
  t[1] = kMarker[1];
  t[2] = check.index1;
  t[3] = check.index2;
  t[4] = check.sum1;
  t[5] = check.sum2;
  const StampRecordBytes record = EncodeStampRecord(fields);
  // The record starts at offset 6, after two marker bytes and four check bytes, where ReadStamp
  // looks for it.
  std::copy(record.begin(), record.end(), t.begin() + 2 + kCheckBlockSize);
  return t;
}

bool AppendJpegStamp(const std::filesystem::path& path, uint32_t camera,
                     std::string_view cameraName, std::string_view recordingTime,
                     std::string_view siteName) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, file)) return false;
  if (HasJpegStamp(file)) return true;

  std::random_device device;
  // The remainder keeps both indexes in 0..19, so the result can be dereferenced below without a
  // test.
  const auto check = ComputeStampChecksum(file, static_cast<uint8_t>(device() % 20),
                                          static_cast<uint8_t>(device() % 20));
  const auto trailer = BuildTrailer(NewFields(camera, cameraName, recordingTime, siteName), *check);
  const auto eoi = LastEoi(file);
  // Bytes after the last marker are dropped: with it at offset 1000, 1002 bytes stay and the
  // trailer follows. The sums stay valid because they stop at the first marker, which is never
  // later than the last.
  file.resize(eoi ? *eoi + 2 : file.size());
  file.insert(file.end(), trailer.begin(), trailer.end());

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A failed open or write leaves the stream in a failed state, so this one test covers them all.
  return static_cast<bool>(out.flush());
}

bool AppendAviStamp(uint32_t camera, const std::filesystem::path& path,
                    std::string_view recordingTime) {
  // Append mode would create a missing file, leaving one that holds nothing but a stamp.
  if (!std::filesystem::is_regular_file(path)) return false;
  const auto trailer = BuildTrailer(NewFields(camera + 1, "", recordingTime, ""), CheckBlock{});
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(trailer.data()), trailer.size());
  return static_cast<bool>(out.flush());
}

std::optional<StampReading> ReadStamp(std::span<const uint8_t> file) {
  if (file.size() < kTrailerSize) return std::nullopt;
  const auto trailer = file.subspan(file.size() - kTrailerSize);
  if (trailer[0] != kMarker[0] || trailer[1] != kMarker[1]) return std::nullopt;
  const auto fields =
      DecodeStampRecord(trailer.subspan<2 + kCheckBlockSize, kRecordSize>());
  if (!fields) return std::nullopt;

  StampReading r;
  r.fields = *fields;
  r.check = {trailer[2], trailer[3], trailer[4], trailer[5]};
  r.jpeg = file.size() >= 2 && file[0] == 0xFF && file[1] == 0xD8;
  if (r.jpeg) {
    // The trailer is left out, so a picture without an end marker is summed over the same bytes as
    // when it was stamped.
    const auto again = ComputeStampChecksum(file.first(file.size() - kTrailerSize),
                                            r.check.index1, r.check.index2);
    r.checkMatches = again && *again == r.check;
  }
  return r;
}

}  // namespace clip::stamp
