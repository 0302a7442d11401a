#include "replay/export/export_run.h"

#include <cstdio>
#include <optional>

#include "platform/recstore/avi_save_db.h"
#include "replay/engine/playback_engine.h"
#include "replay/export/export_names.h"

namespace replay::exporting {
namespace {

namespace fs = std::filesystem;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;
using win::SYSTEMTIME;

constexpr size_t kFrameBuffer = 409'600;
constexpr uint16_t kTextMarker = 514;

int64_t Seconds(const SYSTEMTIME& t) { return win::TimeTFromSystemTime(t).value_or(0); }

std::string FrameTime(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d  %d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

// One MP4 file of the run: the frame writer's MP4 side.
class Mp4File {
 public:
  Mp4File(ExportFormat format, CatchUpState& catchUp) : format_(format), catchUp_(catchUp) {}

  bool Open(const fs::path& path) { return writer_.OpenAVIFile(path.c_str()) != 0; }
  void Close() { writer_.CloseAVIFile(); }

  // One frame of the database (its data in a buffer of kFrameBuffer bytes).
  bool Write(int camera, tagSAVEPARAM header, std::vector<uint8_t>& data,
             const tagTEXT_HEADER* textHeader, const char* text) {
    if (header.audio == 1) PadAudioFrame(format_, header, data);
    const int copies = AudioCatchUp(format_, header, catchUp_);
    if (header.camera != camera) return true;
    const bool withText = textHeader && textHeader->marker == kTextMarker;
    int result = writer_.SaveImage(&header, data.data(), withText ? textHeader : nullptr,
                                   withText ? text : nullptr);
    for (int i = 0; i < copies; ++i) {
      const auto next = NextCopyTime(header.time);
      if (!next) break;
      header.time = *next;
      result = writer_.SaveImage(&header, data.data(), nullptr, nullptr);
    }
    return result != 0;
  }

 private:
  ExportFormat format_;
  CatchUpState& catchUp_;
  recstore::CAVISaveDB writer_;
};

}  // namespace

bool FindExportStart(recstore::CMP4DB& db, int camera, const SYSTEMTIME& start,
                     tagSAVEPARAM& header) {
  uint8_t day[768] = {};
  db.GetDateInformation(start.wYear, start.wMonth, start.wDay, day, 0, 0);
  if (db.MoveFirstPosition(recstore::kWithSound, camera, recstore::kAtOrAfterSecond, &start,
                           &header, nullptr) != 0) {
    const int64_t from = Seconds(start);
    while ((header.audio != 0 || header.camera != camera || Seconds(header.time) < from) &&
           db.MoveNextPosition(&header, nullptr) == 0) {
    }
    return true;
  }
  uint8_t minutes[60] = {};
  if (db.GetMinuteInfomation(start.wHour, camera, minutes, 0) == 0) return false;
  SYSTEMTIME nearest = start;
  const int minute = CPlaybackEngine::FindNearestMinute(minutes, start.wMinute);
  if (minute < 0) return false;
  nearest.wMinute = static_cast<uint16_t>(minute);
  return db.MoveFirstPosition(recstore::kWithSound, camera, recstore::kFirstOfMinute, &nearest,
                              &header, nullptr) != 0;
}

CExportRun::CExportRun(Status status) : status_(std::move(status)) {}

CExportRun::~CExportRun() { Stop(); }

bool CExportRun::Start(const ExportRequest& request) {
  if (running_ || request.format == ExportFormat::kAvi) return false;
  Wait();
  running_ = true;
  stop_ = false;
  {
    std::lock_guard guard(lock_);
    made_.clear();
  }
  thread_ = std::thread([this, request] { Run(request); });
  return true;
}

void CExportRun::Stop() {
  stop_ = true;
  Wait();
}

void CExportRun::Wait() {
  if (thread_.joinable()) thread_.join();
}

std::vector<fs::path> CExportRun::madeFiles() const {
  std::lock_guard guard(lock_);
  return made_;
}

void CExportRun::Say(const std::string& line) const {
  if (status_) status_(line);
}

void CExportRun::Run(ExportRequest request) {
  Say("Zapisywanie   ");
  catchUp_ = {};
  recstore::CMP4DB db;
  if (db.OpenSearchDataBase(request.database.empty() ? nullptr : request.database.c_str()) != 1) {
    Say("The recordings cannot be opened: nothing exported");
    running_ = false;
    return;
  }
  bool any = false;
  for (int camera = 0; camera < 32 && !stop_; ++camera) {
    if (!request.cameras[camera]) continue;
    any = true;
    if (!ExportCamera(db, request, camera)) break;
  }
  db.CloseSearchDataBase();
  if (!any) Say("No camera chosen");
  Say("Zakończono  ");
  running_ = false;
}

// False when the camera's first frame could not be written: the run ends.
bool CExportRun::ExportCamera(recstore::CMP4DB& db, const ExportRequest& request, int camera) {
  tagSAVEPARAM header{};
  if (!FindExportStart(db, camera, request.start, header)) {
    Say("Can't find start position");
    return true;
  }
  const fs::path work = request.folder / "Temp.avi";
  std::error_code ec;
  fs::remove(work, ec);
  Mp4File file(request.format, catchUp_);
  if (!file.Open(work)) {
    Say("Cannot write " + work.string());
    return false;
  }

  std::vector<uint8_t> data(kFrameBuffer);
  tagTEXT_HEADER textHeader{};
  std::vector<char> text(4096);
  // The first frame: a delta frame is not written, its key frame primes.
  bool first;
  if (header.keyFrame == 0) {
    tagSAVEPARAM key{};
    first = db.GetCurrentIFrameHeader(&key, nullptr) != 0 &&
            db.GetCurrentIFrameData(data.data(), data.size(), nullptr, 0, nullptr) != 0;
    key.keyFrame = 2;
    first = first && file.Write(camera, key, data, nullptr, nullptr);
  } else {
    first = db.GetCurrentHeader(&header, &textHeader) != 0 &&
            db.GetCurrentData(data.data(), data.size(), text.data(), text.size(), nullptr) != 0 &&
            file.Write(camera, header, data, &textHeader, text.data());
  }
  if (!first) {
    file.Close();
    Say("Cannot write the first frame of camera " + std::to_string(camera + 1));
    return false;
  }
  const SYSTEMTIME fileStart = header.time;
  SYSTEMTIME last = header.time;
  const int64_t end = Seconds(request.end);
  while (!stop_) {
    const int moved = db.MoveNextPosition(&header, &textHeader);
    if (moved != 0) {
      Say(moved == 1 ? "Next Error" : "KON");
      break;
    }
    if (Seconds(header.time) > end) break;
    if (db.GetCurrentData(data.data(), data.size(), text.data(), text.size(), nullptr) == 0) break;
    if (!file.Write(camera, header, data, &textHeader, text.data())) break;
    if (header.camera == camera) last = header.time;
    Say("cam=" + std::to_string(camera + 1) + ", time =" + FrameTime(header.time) + " ");
  }
  file.Close();

  const fs::path final = FreeExportName(request.folder, camera, fileStart, last, "mp4");
  fs::rename(work, final, ec);
  if (ec) {
    Say("Cannot name " + final.string() + ": " + ec.message());
    return true;
  }
  Say("Wykonano " + final.string());
  fs::path made = final;
  if (request.format == ExportFormat::kPackage) {
    std::string error;
    const auto package = BuildClipPackage(final, camera, request.package, request.settings, &error);
    if (!package) {
      Say("The package was not made: " + error);
      return true;
    }
    made = *package;
  }
  std::lock_guard guard(lock_);
  made_.push_back(made);
  return true;
}

}  // namespace replay::exporting
