#pragma once
// CDownloader: copies recordings to a client ("BH", "BK"). "BH" lists the
// recorded days of every recording disk as day summaries, read from the day
// indexes directly: form 1 which channels recorded in each minute slot,
// form 2 which volume files hold it. "BK" takes back the summaries trimmed
// to what the client wants, and a worker streams it: form 1 the frames of
// each wanted channel and minute through the database, form 2 whole volume
// files and the day indexes that refer to them. Only for a login with the
// export right; form 2, whose volumes hold every camera, only for a login
// that may see every channel.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/recstore/disk_files.h"
#include "platform/recstore/mp4db.h"
#include "remotegate/recorded_access.h"

namespace rgate {

class CClientSock;

inline constexpr int kSummarySlots = 24 * 61;
inline constexpr size_t kSummaryTitleBytes = 20;
inline constexpr size_t kForm1SummaryBytes = kSummaryTitleBytes + kSummarySlots * 4;      // 5876
inline constexpr size_t kForm2SummaryBytes = kSummaryTitleBytes + kSummarySlots * 4 * 4;  // 23444

// A day summary of either form: the title "%04d/%02d/%02d( %c: )" and the
// cells (form 1: a channel mask each; form 2: four volume numbers each).
struct DaySummary {
  char title[kSummaryTitleBytes] = {};
  std::vector<uint32_t> cells;
  int year = 0, month = 0, day = 0;
  char drive = 0;

  std::string Bytes() const;
  // From received bytes; false when the title names no valid day.
  bool Parse(const char* bytes, int form);
};

// The summary of one day index (its 36-byte header and entries) of a disk.
DaySummary SummarizeDay(const recstore::tagDAYINDEXHEADER& header,
                        const std::vector<recstore::tagDAYINDEXENTRY>& entries, char drive,
                        int form, uint32_t shownMask);
// "%010d" total for a file of `bytes` sent in 4,096-byte pieces of 26
// bytes' framing each: 4,122 for every whole piece plus the rest.
long long DeclaredTotal(uint64_t bytes);

class CDownloader {
 public:
  static constexpr uint32_t kFrameBufferBytes = 1244160;
  static constexpr int kFramePiece = 1024;
  static constexpr int kFilePiece = 4096;

  explicit CDownloader(CClientSock& session) : session_(session) {}
  ~CDownloader();
  CDownloader(const CDownloader&) = delete;
  CDownloader& operator=(const CDownloader&) = delete;

  void OnListRequest(const RecordedAccess& access, const char* params);  // BH
  void OnDownloadRequest(const RecordedAccess& access, const char* params, const char* data,
                         int length);  // BK

 private:
  struct Volume {
    char drive;
    uint32_t number;
  };
  void Stop();
  std::vector<DaySummary> BuildSummaries(int form, uint32_t shownMask);
  void RunForm1();
  void RunForm2();
  // The frames of a channel's minute; false when the transfer ends.
  bool SendMinute(recstore::CMP4DB& db, const DaySummary& day, int hour, int minute, int channel,
                  std::vector<char>& buffer);
  bool SendVolume(const Volume& volume, uint32_t entryVolume, uint32_t newest);
  bool SendDayIndex(const DaySummary& day);
  bool Keeps(const Volume& volume) const;
  // One message in pieces, each followed by a short pause; false when the
  // session is gone or the transfer was stopped.
  bool SendInPieces(const std::string& message, int piece);
  bool Going() const;
  void SendEnd();

  CClientSock& session_;
  std::thread worker_;
  std::atomic<bool> transfer_{false};
  int form_ = 0;
  std::vector<DaySummary> wanted_;
  std::vector<Volume> volumes_;
};

}  // namespace rgate
