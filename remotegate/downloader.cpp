/*
 * Lists the recorded days and streams recordings to one client. OnListRequest answers on the
 * calling thread, one message for each day, while OnDownloadRequest turns the returned summaries
 * into wanted_ and volumes_ and starts a worker that runs RunForm1 or RunForm2. The worker reads
 * those lists without a lock, so Stop must have joined it before they change. The worker's loops
 * ask Going between pieces, which turns false when transfer_ is cleared or the session closes. A
 * finished transfer ends with the empty BK message of SendEnd.
 */
#include "remotegate/downloader.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/recstore/db_disk_reader.h"
#include "platform/recstore/day_index.h"
#include "platform/recstore/mp4db.h"
#include "remotegate/client_sock.h"
#include "remotegate/protocol_parser.h"
#include "remotegate/recorded_layout.h"
#include "remotegate/reply_builder.h"

namespace rgate {
namespace {

using recstore::tagDAYINDEXENTRY;
using recstore::tagDAYINDEXHEADER;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

constexpr int kCameras = RecordedAccess::kCameras;
constexpr int kMinutes = 60;
constexpr size_t kMostVolumes = 99999;
constexpr int kVolumesPerSlot = 4;

size_t SummaryBytes(int form) { return form == 1 ? kForm1SummaryBytes : kForm2SummaryBytes; }

// Gives other threads a turn during a long transfer: at least 1 ms of sleep after pieces 0, 2, 4
// and so on, only a yield after the others.
void Pause(int piece) {
  if (piece % 2 == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  else
    std::this_thread::yield();
}

// The loaded recording disks: drive letter and volume slots.
struct Disks {
  std::vector<std::pair<char, uint32_t>> list;
  // 0 means that the drive is not a loaded recording disk; OnDownloadRequest drops the day then.
  uint32_t SlotsOf(char drive) const {
    for (const auto& [letter, slotCount] : list)
      if (letter == drive) return slotCount;
    return 0;
  }
};

Disks LoadDisks() {
  Disks disks;
  recstore::CDBDiskReader reader;
  if (!reader.Load()) return disks;
  for (int i = 0; i < reader.GetDiskCount(); ++i)
    if (const recstore::CDBDisk* disk = reader.GetDisk(i))
      disks.list.emplace_back(disk->GetDriveLetter(), disk->GetSlotCount());
  return disks;
}

// The file is a header, a table of fixed size and whatever follows, which only a caller passing
// rest receives. False for a missing or short file, a wrong marker in the low 16 bits or a header
// that says it holds no entries; the outputs may be partly filled by then.
bool ReadDayFile(char drive, int year, int month, int day, tagDAYINDEXHEADER& header,
                 std::vector<tagDAYINDEXENTRY>& entries, std::string* rest = nullptr) {
  std::ifstream file(recstore::DayIndexPath(recstore::DriveDataFolder(drive), year, month, day),
                     std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  entries.resize(recstore::kDayIndexEntries);
  if (!file.read(reinterpret_cast<char*>(entries.data()),
                 static_cast<std::streamsize>(recstore::kDayIndexTableBytes)))
    return false;
  if (rest) rest->assign(std::istreambuf_iterator<char>(file), {});
  return (header.marker & 0xFFFF) == recstore::kRecordMarker && header.holdsEntries != 0;
}

}  // namespace

std::string DaySummary::Bytes() const {
  std::string out(title, kSummaryTitleBytes);
  out.append(reinterpret_cast<const char*>(cells.data()), cells.size() * 4);
  return out;
}

// The bytes must hold a whole summary of the given form, since no length is passed to check;
// OnDownloadRequest hands over only whole ones. Even on false the fields have been overwritten.
bool DaySummary::Parse(const char* bytes, int form) {
  std::memcpy(title, bytes, kSummaryTitleBytes);
  cells.resize(kSummarySlots * (form == 1 ? 1 : kVolumesPerSlot));
  std::memcpy(cells.data(), bytes + kSummaryTitleBytes, cells.size() * 4);
  // "YYYY/MM/DD( X: )"
  year = static_cast<int>(FieldToNumber(title, 0, 4));
  month = static_cast<int>(FieldToNumber(title, 5, 2));
  day = static_cast<int>(FieldToNumber(title, 8, 2));
  drive = title[12];
  return title[4] == '/' && title[7] == '/' && title[10] == '(' && title[13] == ':' &&
         IsRequestDate(year, month, day, -1);
}

// The entries lie camera by camera, 24 * 61 = 1464 to a camera, so camera 2, slot 62 is entry 2 *
// 1464 + 62 = 2990. The vector must reach to the last slot of the last camera.
DaySummary SummarizeDay(const tagDAYINDEXHEADER& header,
                        const std::vector<tagDAYINDEXENTRY>& entries, char drive, int form,
                        uint32_t shownMask) {
  DaySummary s;
  s.year = header.day.wYear;
  s.month = header.day.wMonth;
  s.day = header.day.wDay;
  s.drive = drive;
  char title[32];
  // The remainders hold each number to its width, so that the fixed offsets Parse reads stay
  // right. The text is 16 characters long, which leaves the last 4 title bytes zero.
  std::snprintf(title, sizeof title, "%04d/%02d/%02d( %c: )", s.year % 10000, s.month % 100,
                s.day % 100, drive);
  std::memcpy(s.title, title, std::min(std::strlen(title), kSummaryTitleBytes));
  s.cells.assign(kSummarySlots * (form == 1 ? 1 : kVolumesPerSlot), 0);
  // Both are set together, so lastSlot is a valid index whenever last is not 0. They carry over
  // from one camera to the next.
  uint32_t last = 0;
  int lastSlot = -1;
  for (int c = 0; c < kCameras; ++c) {
    for (int slot = 0; slot < kSummarySlots; ++slot) {
      // An hour takes 61 slots, of which the last is no minute: slot 75 is 01:14 (75 / 61 = 1,
      // rest 14), while slot 121 has the rest 60 and is passed over.
      if (slot % 61 == 60) continue;
      const tagDAYINDEXENTRY& e = entries[size_t(c) * kSummarySlots + size_t(slot)];
      if (e.used == 0) continue;
      // Form 1 leaves out the cameras the login may not see. Form 2 takes no notice of shownMask,
      // which is why both request handlers refuse it to a login that does not see all channels.
      if (form == 1) {
        if ((shownMask >> c) & 1u) s.cells[size_t(slot)] |= 1u << c;
        continue;
      }
      if (e.value < 1 || e.value > 99 || e.volume == 0) continue;
      uint32_t* here = &s.cells[size_t(slot) * kVolumesPerSlot];
      // With last 5 and volume 9, the earlier slot gets 6, 7 and 8 behind its first number. With
      // volume 7 it gets 6 and 7, and 7 is also offered to the current slot below.
      if (last != 0 && e.volume >= last + 2) {
        // A jump: the volumes between go after the first number of the
        // slot where the last one was seen (three numbers there at most).
        uint32_t* before = &s.cells[size_t(lastSlot) * kVolumesPerSlot];
        for (int k = 1; k < kVolumesPerSlot && last + uint32_t(k) <= e.volume; ++k)
          before[k] = last + uint32_t(k);
      }
      // The first camera to reach a slot names its volume; later cameras leave that number as it
      // is.
      if (here[0] == 0) here[0] = e.volume;
      last = e.volume;
      lastSlot = slot;
    }
  }
  return s;
}

// For 10,000 bytes: 2 whole pieces and 1,808 left over give 2 * 4,122 + 1,808 = 10,052. The
// framing of the last, shorter piece is not counted.
long long DeclaredTotal(uint64_t bytes) {
  return static_cast<long long>(bytes / CDownloader::kFilePiece * (CDownloader::kFilePiece + 26) +
                                bytes % CDownloader::kFilePiece);
}

// The worker uses the members and the session, so it must have ended before they go; the session
// has to outlive this object.
CDownloader::~CDownloader() { Stop(); }

void CDownloader::Stop() {
  // Cleared before the join, so the worker leaves at its next Going test instead of finishing the
  // transfer. The join is also what lets worker_ be assigned again, as assigning to a std::thread
  // still joinable ends the program.
  transfer_ = false;
  if (worker_.joinable()) worker_.join();
}

bool CDownloader::Going() const {
  return transfer_ && !session_.IsStopping() && session_.IsConnected();
}

std::vector<DaySummary> CDownloader::BuildSummaries(int form, uint32_t shownMask) {
  std::vector<DaySummary> out;
  const Disks disks = LoadDisks();
  for (const auto& [drive, slotCount] : disks.list) {
    (void)slotCount;
    for (uint32_t key : recstore::ListDayIndexes(recstore::DriveDataFolder(drive))) {
      tagDAYINDEXHEADER header{};
      std::vector<tagDAYINDEXENTRY> entries;
      // The key is the date as one decimal number: 20310409 splits into 2031, 4 and 9. A day
      // recorded on two disks yields two summaries, one for each drive.
      if (!ReadDayFile(drive, int(key / 10000), int(key / 100 % 100), int(key % 100), header,
                       entries))
        continue;
      out.push_back(SummarizeDay(header, entries, drive, form, shownMask));
    }
    std::this_thread::yield();
  }
  return out;
}

void CDownloader::OnListRequest(const RecordedAccess& access, const char* params) {
  const int form = static_cast<uint8_t>(params[0]);
  // Other forms must be refused here, because SummaryBytes and SummarizeDay would treat them as
  // form 2. A refusal sends nothing, and neither does an empty list of days.
  if ((form != 1 && form != 2) || !access.mayExport || (form == 2 && !access.ShowsAll())) return;
  const std::vector<DaySummary> days = BuildSummaries(form, access.ShownMask());
  const size_t bytes = SummaryBytes(form);
  for (const DaySummary& day : days) {
    if (!session_.IsConnected() || session_.IsStopping()) return;
    std::string message = "BH";
    // The first number counts the bytes after it, the 10 digits of the total and one summary: 5876
    // + 10 = 5886 in form 1. The total covers all days, so 3 days give 3 * 5876 = 17628.
    PadNumber(message, static_cast<long long>(bytes + 10), 10);
    PadNumber(message, static_cast<long long>(days.size() * bytes), 10);
    message += day.Bytes();
    session_.SendAll(message.data(), static_cast<int>(message.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void CDownloader::OnDownloadRequest(const RecordedAccess& access, const char* params,
                                    const char* data, int length) {
  const int form = static_cast<uint8_t>(params[0]);
  if ((form != 1 && form != 2) || !access.mayExport || (form == 2 && !access.ShowsAll())) return;
  // A new request replaces the running transfer. The worker must be gone before the lists below
  // are cleared, as it reads them without a lock.
  Stop();
  form_ = form;
  wanted_.clear();
  volumes_.clear();
  const size_t bytes = SummaryBytes(form);
  // The division drops an incomplete summary at the end, so Parse never reads past the data. With
  // a count of 0 the worker still starts, with nothing to copy.
  const size_t count = length > 0 && data ? size_t(length) / bytes : 0;
  const Disks disks = form == 2 ? LoadDisks() : Disks{};
  for (size_t i = 0; i < count; ++i) {
    DaySummary day;
    if (!day.Parse(data + i * bytes, form)) continue;
    if (form == 1) {
      // The masks come back from the client, so they are cut once more to the channels this login
      // may see.
      for (uint32_t& mask : day.cells) mask &= access.ShownMask();
    } else {
      // The server names the files: only a loaded recording disk, and only
      // the volume numbers it has.
      const uint32_t slotCount = disks.SlotsOf(day.drive);
      if (slotCount == 0) continue;
      for (uint32_t& volume : day.cells)
        if (volume >= slotCount) volume = 0;
      for (uint32_t volume : day.cells) {
        // Many slots and days name the same file, so each volume is queued once, in the order
        // first met. Zero marks an empty cell.
        if (volume == 0 || volumes_.size() >= kMostVolumes || Keeps({day.drive, volume})) continue;
        volumes_.push_back({day.drive, volume});
      }
    }
    wanted_.push_back(std::move(day));
  }
  // Set before the thread starts, or the worker could find it false and leave at once.
  transfer_ = true;
  worker_ = std::thread([this] { form_ == 1 ? RunForm1() : RunForm2(); });
}

// A file is known by drive and number together, since two disks can use the same number. This
// serves both to queue a volume once and to pick the day index entries to keep.
bool CDownloader::Keeps(const Volume& volume) const {
  for (const Volume& v : volumes_)
    if (v.drive == volume.drive && v.number == volume.number) return true;
  return false;
}

// The pieces are plain cuts of one message, without framing of their own: 2,500 bytes in pieces of
// 1,024 go as 1,024, 1,024 and 452. After false the client may hold part of a message, so the
// caller must end the transfer and send nothing more.
bool CDownloader::SendInPieces(const std::string& message, int piece) {
  auto whole = session_.HoldSends();
  for (size_t done = 0, n = 0; done < message.size(); done += size_t(piece), ++n) {
    if (!Going()) return false;
    const int size = static_cast<int>(std::min(message.size() - done, size_t(piece)));
    if (session_.SendAll(message.data() + done, size) <= 0) return false;
    Pause(static_cast<int>(n));
  }
  return true;
}

void CDownloader::SendEnd() {
  // The size field says 10, and ten zero bytes follow it: 22 bytes in all.
  std::string end = "BK0000000010";
  end.append(10, '\0');
  session_.SendAll(end.data(), static_cast<int>(end.size()));
}

// "BK", the frame size plus 120 as 10 digits, the frame record, the text
// header and the frame bytes (the data, then the text).
static std::string FrameMessage(const tagSAVEPARAM& frame, const tagTEXT_HEADER& text,
                                const char* bytes, uint32_t size) {
  std::string message = "BK";
  PadNumber(message, size + 120LL, 10);
  message.append(reinterpret_cast<const char*>(&frame), sizeof frame);
  message.append(reinterpret_cast<const char*>(&text), sizeof text);
  message.append(bytes, size);
  return message;
}

// Positions the database at the minute's first frame, then sends frame after frame until the time
// leaves the minute, a read fails or the transfer ends. A failed read still returns true, so that
// RunForm1 goes on with the next minute. The day must have been read with GetDateInformation
// before, and the buffer must hold kFrameBufferBytes.
bool CDownloader::SendMinute(recstore::CMP4DB& db, const DaySummary& day, int hour, int minute,
                             int channel, std::vector<char>& buffer) {
  recstore::SYSTEMTIME at{};
  at.wYear = uint16_t(day.year);
  at.wMonth = uint16_t(day.month);
  at.wDay = uint16_t(day.day);
  at.wHour = uint16_t(hour);
  at.wMinute = uint16_t(minute);
  if (db.MoveFirstPosition(0, channel, recstore::kFirstOfMinute, &at, nullptr, nullptr) == 0)
    return true;  // a minute that cannot be positioned is skipped
  bool sentAny = false;
  do {
    tagSAVEPARAM frame{};
    tagTEXT_HEADER text{};
    if (db.GetCurrentHeader(&frame, &text) == 0) break;
    // A key frame carried into a volume keeps its older time: it belongs to
    // the minute it leads.
    const bool carried = frame.audio == 0 && frame.keyFrame == 2;
    if (!carried && (frame.time.wHour != hour || frame.time.wMinute != minute)) break;
    // A minute can begin between two key frames, and a video frame that builds on earlier ones
    // cannot be decoded alone. The key frame before it is therefore sent first, marked 2 like a
    // carried one; if it cannot be read, the minute goes out without it.
    if (!sentAny && frame.audio == 0 && frame.keyFrame == 0) {
      tagSAVEPARAM key{};
      if (db.GetCurrentIFrameHeader(&key, nullptr) != 0 &&
          db.GetCurrentIFrameData(buffer.data(), kFrameBufferBytes, nullptr, 0, nullptr) != 0) {
        key.keyFrame = 2;
        if (!SendInPieces(FrameMessage(key, {}, buffer.data(), key.dataLength), kFramePiece))
          return false;
      }
    }
    // The text is read into the same buffer, right behind the data. The sum is taken in 64 bits so
    // that it cannot wrap, and the strict comparison leaves room for the one byte more that is
    // asked for below: 1,244,000 of data and 159 of text use exactly 1,244,160. That extra byte is
    // not sent.
    const bool hasText = text.marker == recstore::kRecordMarker && text.textLength > 0 &&
                         uint64_t(frame.dataLength) + text.textLength < kFrameBufferBytes;
    if (db.GetCurrentData(buffer.data(), kFrameBufferBytes,
                          hasText ? buffer.data() + frame.dataLength : nullptr,
                          hasText ? text.textLength + 1 : 0, nullptr) == 0)
      break;
    if (!hasText) text = {};
    const uint32_t size = frame.dataLength + (hasText ? text.textLength : 0);
    if (!SendInPieces(FrameMessage(frame, text, buffer.data(), size), kFramePiece)) return false;
    sentAny = true;
  } while (db.MoveNextPosition(nullptr, nullptr) == recstore::kMoved && Going());
  return true;
}

// Goes minute by minute and, within a minute, channel by channel, so the cameras of a day arrive
// side by side in time order. If the database does not open or a send fails, ok is false and no
// end message follows.
void CDownloader::RunForm1() {
  recstore::CMP4DB db;
  std::vector<char> buffer(kFrameBufferBytes);
  bool ok = db.OpenSearchDataBase() != 0;
  for (size_t d = 0; ok && d < wanted_.size(); ++d) {
    const DaySummary& day = wanted_[d];
    uint8_t map[768];
    std::memset(map, 0xFF, sizeof map);
    int dayRead = -1;  // read when its first wanted minute comes
    for (int slot = 0; ok && slot < kSummarySlots && Going(); ++slot) {
      if (slot % 61 == 60) continue;
      for (int channel = 0; ok && channel < kCameras && Going(); ++channel) {
        if (!((day.cells[size_t(slot)] >> channel) & 1u)) continue;
        if (dayRead < 0) dayRead = db.GetDateInformation(day.year, day.month, day.day, map, 0, 0);
        // 0 means that the day could not be read; it is kept, so the day's other wanted minutes
        // are passed over without asking again.
        if (dayRead == 0) continue;
        ok = SendMinute(db, day, slot / 61, slot % 61, channel, buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  }
  db.CloseSearchDataBase();
  if (ok && transfer_ && session_.IsConnected()) SendEnd();
  transfer_ = false;
}

// Each message carries at most 4,096 bytes of the file behind the same total and the same four
// words, so the client can place any piece by itself. A missing or empty file sends nothing and
// counts as success.
bool CDownloader::SendVolume(const Volume& volume, uint32_t entryVolume, uint32_t newest) {
  std::ifstream file(recstore::VolumePath(recstore::DriveDataFolder(volume.drive), volume.number),
                     std::ios::binary);
  if (!file) return true;  // a missing volume is skipped
  file.seekg(0, std::ios::end);
  // Measured once: bytes added to the file later are not sent, so the declared total holds, while
  // a file that got shorter fails in the read below.
  const uint64_t size = static_cast<uint64_t>(file.tellg());
  file.seekg(0);
  const std::string total = Padded(DeclaredTotal(size), 10);
  std::string words;
  PutLe32(words, static_cast<uint32_t>(volumes_.size()));
  PutLe32(words, volume.number);
  PutLe32(words, entryVolume);
  PutLe32(words, newest);
  std::vector<char> piece(kFilePiece);
  for (uint64_t done = 0, n = 0; done < size; ++n) {
    if (!Going()) return false;
    const auto want = static_cast<std::streamsize>(std::min<uint64_t>(kFilePiece, size - done));
    if (!file.read(piece.data(), want)) return false;
    std::string message = "BK";
    // 26 is the 10 digits of the total and four words of 4 bytes; a full piece gives 4,096 + 26 =
    // 4,122.
    PadNumber(message, want + 26, 10);
    message += total + words;
    message.append(piece.data(), static_cast<size_t>(want));
    if (session_.SendAll(message.data(), static_cast<int>(message.size())) <= 0) return false;
    done += static_cast<uint64_t>(want);
    Pause(static_cast<int>(n));
  }
  return true;
}

// Sends the day index cut down to this request: entries whose volume was not asked for are
// blanked, but the table keeps its size and the bytes behind it go along unchanged. An index that
// cannot be read is skipped as a success.
bool CDownloader::SendDayIndex(const DaySummary& day) {
  tagDAYINDEXHEADER header{};
  std::vector<tagDAYINDEXENTRY> entries;
  std::string rest;
  if (!ReadDayFile(day.drive, day.year, day.month, day.day, header, entries, &rest)) return true;
  bool kept = false;
  for (tagDAYINDEXENTRY& e : entries) {
    if (e.used == 0) continue;
    if (Keeps({day.drive, e.volume}))
      kept = true;
    else
      e = {};
  }
  const std::string total = Padded(
      kept ? DeclaredTotal(sizeof header + recstore::kDayIndexTableBytes + rest.size()) : 0, 10);
  std::string record;
  PutLe32(record, uint32_t(day.year));
  PutLe32(record, uint32_t(day.month));
  PutLe32(record, uint32_t(day.day));
  PutLe32(record, kept ? 1 : 0);
  // The opening message declares what it carries: the header only when an
  // entry was kept.
  std::string opening = "BL";
  // 26 is the 10 digits of the total and the four words of the record; the 36-byte header makes it
  // 62. With nothing kept, the opening goes out alone, with a total of 0 and a last word of 0.
  PadNumber(opening, kept ? 62 : 26, 10);
  opening += total + record;
  if (kept) opening.append(reinterpret_cast<const char*>(&header), sizeof header);
  if (session_.SendAll(opening.data(), static_cast<int>(opening.size())) <= 0) return false;
  if (!kept) return true;
  std::string body(reinterpret_cast<const char*>(entries.data()), recstore::kDayIndexTableBytes);
  body += rest;
  for (size_t done = 0, n = 0; done < body.size(); done += kFilePiece, ++n) {
    if (!Going()) return false;
    const size_t size = std::min(body.size() - done, size_t(kFilePiece));
    std::string message = "BL";
    PadNumber(message, static_cast<long long>(size + 26), 10);
    message += total + record;
    message.append(body, done, size);
    if (session_.SendAll(message.data(), static_cast<int>(message.size())) <= 0) return false;
    Pause(static_cast<int>(n));
  }
  return true;
}

// Sends each volume and then the indexes of the days on its drive that name it, so a day spread
// over three volumes has its index sent three times. SendDayIndex goes by the whole of volumes_,
// not by the volume just sent.
void CDownloader::RunForm2() {
  uint32_t newest = 0;
  // The highest number among all requested volumes, whatever their drive; it travels in every
  // piece of every volume.
  for (const Volume& v : volumes_) newest = std::max(newest, v.number);
  bool ok = true;
  for (const Volume& volume : volumes_) {
    if (!Going() || !(ok = SendVolume(volume, volume.number, newest))) break;
    for (const DaySummary& day : wanted_) {
      if (day.drive != volume.drive ||
          std::find(day.cells.begin(), day.cells.end(), volume.number) == day.cells.end())
        continue;
      if (!(ok = SendDayIndex(day))) break;
    }
    if (!ok) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (transfer_ && session_.IsConnected()) SendEnd();
  transfer_ = false;
}

}  // namespace rgate
