/*
 * Exports the chosen cameras one after another on a worker thread, walking the recordings frame by
 * frame from a start position to the end second. Frames go through a PartFile, which pads and
 * counts sound before handing the frame to the MP4 or AVI writer, into a working file Temp.avi in
 * the target folder. Closing comes before FinishPart, which renames that file, stamps or packs it
 * and lists it in made_. The sound counters and the first picture's time are reset once per run,
 * so they carry over from camera to camera. stop_ is polled between cameras and between frames, so
 * a stopped run still finishes its file.
 */
#include "replay/export/export_run.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "common/clip/file_stamp.h"
#include "platform/recstore/avi_save_db.h"
#include "platform/win/profile.h"
#include "common/playback/playback_engine.h"
#include "replay/export/export_names.h"

namespace replay::exporting {
namespace {

namespace fs = std::filesystem;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;
using win::SYSTEMTIME;

// Larger than a frame needs by itself, because PadAudioFrame appends the sound padding in this
// same buffer.
constexpr size_t kFrameBuffer = 409'600;
constexpr size_t kTextBuffer = 4096;

// Works in whole seconds, so a frame at 23:59:00.900 is still within an end of 23:59:00. A time
// that cannot be converted counts as 0.
int64_t Seconds(const SYSTEMTIME& t) { return win::TimeTFromSystemTime(t).value_or(0); }

// One file of the run: the frame writer of the chosen format. Sound padding
// and catch-up count every camera's sound; the file takes its camera's.
class PartFile {
 public:
  PartFile(ExportFormat format, CatchUpState& catchUp) : format_(format), catchUp_(catchUp) {}
  virtual ~PartFile() = default;
  virtual bool Open(const fs::path& path) = 0;
  virtual void Close() = 0;
  virtual bool SplitDue() const { return false; }

  // The header comes by value, so padded lengths and the moved times of copies never reach the
  // caller. The data comes by reference, as the padding is written into the caller's buffer behind
  // the frame.
  bool Write(int camera, tagSAVEPARAM header, std::vector<uint8_t>& data,
             const tagTEXT_HEADER* textHeader, const char* text, std::string* error) {
    // Padding goes first because the catch-up reads the padded length: 3552 belongs to no length
    // family, while 3552 + 130 = 3682 is one of those with 45 frames expected.
    if (header.audio == 1) PadAudioFrame(format_, header, data);
    const int copies = AudioCatchUp(format_, header, catchUp_);
    // Another camera's frame counts as written, and it has to pass the two steps above first, or
    // the shared counters would miss its sound.
    if (header.camera != camera) return true;
    return Save(header, data.data(), textHeader, text, copies, error);
  }

 protected:
  virtual bool Save(tagSAVEPARAM& header, const uint8_t* data, const tagTEXT_HEADER* textHeader,
                    const char* text, int copies, std::string* error) = 0;
  ExportFormat format_;

 private:
  CatchUpState& catchUp_;
};

class Mp4Part : public PartFile {
 public:
  using PartFile::PartFile;
  bool Open(const fs::path& path) override { return writer_.OpenAVIFile(path.c_str()) != 0; }
  void Close() override { writer_.CloseAVIFile(); }

 private:
  bool Save(tagSAVEPARAM& header, const uint8_t* data, const tagTEXT_HEADER* textHeader,
            const char* text, int copies, std::string*) override {
    // The text buffer is reused from frame to frame, so text is passed on only when the header
    // carries the record marker.
    const bool withText = textHeader && textHeader->marker == recstore::kRecordMarker;
    int result = writer_.SaveImage(&header, data, withText ? textHeader : nullptr,
                                   withText ? text : nullptr);
    // Each copy is stamped one millisecond after the one before: two copies of a frame at 10.500
    // get 10.501 and 10.502. At 59.999 there is no next time, and the remaining copies are
    // dropped.
    for (int i = 0; i < copies; ++i) {
      const auto next = NextCopyTime(header.time);
      if (!next) break;
      header.time = *next;
      result = writer_.SaveImage(&header, data, nullptr, nullptr);
    }
    return result != 0;
  }
  recstore::CAVISaveDB writer_;
};

class AviFile : public PartFile {
 public:
  AviFile(CatchUpState& catchUp, int codec, AviLimits limits)
      : PartFile(ExportFormat::kAvi, catchUp), part_(codec, limits, decoders_) {}
  bool Open(const fs::path& path) override { return part_.Open(path); }
  void Close() override { part_.Close(); }
  bool SplitDue() const override { return part_.SplitDue(); }

 private:
  // The number of copies is ignored for AVI, though Write has already moved the shared counters
  // on.
  bool Save(tagSAVEPARAM& header, const uint8_t* data, const tagTEXT_HEADER* textHeader,
            const char* text, int, std::string* error) override {
    return part_.Write(header, data, textHeader, text, kTextBuffer, error);
  }
  // Declared before part_, whose constructor takes it: members are built in order of declaration
  // and destroyed in reverse.
  CDecoderSet decoders_;
  AviPart part_;
};

}  // namespace

bool FindExportStart(recstore::CMP4DB& db, int camera, const SYSTEMTIME& start,
                     tagSAVEPARAM& header) {
  uint8_t day[768] = {};
  db.GetDateInformation(start.wYear, start.wMonth, start.wDay, day, 0, 0);
  if (db.MoveFirstPosition(recstore::kWithSound, camera, recstore::kAtOrAfterSecond, &start,
                           &header, nullptr) != 0) {
    const int64_t from = Seconds(start);
    // The position found may be sound, another camera's frame or too early, so this steps on to a
    // picture of the camera. The two calls report success differently: MoveFirstPosition by a
    // nonzero value, MoveNextPosition by 0.
    while ((header.audio != 0 || header.camera != camera || Seconds(header.time) < from) &&
           db.MoveNextPosition(&header, nullptr) == 0) {
    }
    return true;
  }
  uint8_t minutes[60] = {};
  if (db.GetMinuteInfomation(start.wHour, camera, minutes, 0) == 0) return false;
  SYSTEMTIME nearest = start;
  // One entry per minute of the start's hour; a negative result means that no minute was found,
  // and no other hour is tried.
  const int minute = CPlaybackEngine::FindNearestMinute(minutes, start.wMinute);
  if (minute < 0) return false;
  nearest.wMinute = static_cast<uint16_t>(minute);
  return db.MoveFirstPosition(recstore::kWithSound, camera, recstore::kFirstOfMinute, &nearest,
                              &header, nullptr) != 0;
}

CExportRun::CExportRun(Status status) : status_(std::move(status)) {}

CExportRun::~CExportRun() { Stop(); }

bool CExportRun::Start(const ExportRequest& request) {
  if (running_) return false;
  // Joins the thread of a run that has ended: assigning to a std::thread that is still joinable
  // would terminate the program. running_ is set before the launch, so it is already true when
  // Start returns.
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

// Must not be reached from the status callback, which runs on the worker: the thread would be
// joining itself.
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

// running_ is cleared last on both ways out. A callback that gets the closing line still sees the
// run as going on, and a Start from there returns false.
void CExportRun::Run(ExportRequest request) {
  Say("Zapisywanie   ");
  catchUp_ = {};
  runFirstPicture_.reset();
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
    // A target that cannot be written would fail the next camera too, so the loop ends, but the
    // database is still closed and the closing line sent.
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
  // A camera without recordings near the start is skipped, and the run goes on with the next one.
  if (!FindExportStart(db, camera, request.start, header)) {
    Say("Can't find start position");
    return true;
  }
  // MP4 exports use this working name as well; FinishPart gives the file its real extension. A
  // leftover of an earlier run is removed first.
  const fs::path work = request.folder / "Temp.avi";
  std::error_code ec;
  fs::remove(work, ec);
  std::unique_ptr<PartFile> file;
  if (request.format == ExportFormat::kAvi)
    file = std::make_unique<AviFile>(
        catchUp_, win::GetPrivateProfileInt("SYSTEM", "AVI_CODEC", 0, request.settings),
        request.avi);
  else
    file = std::make_unique<Mp4Part>(request.format, catchUp_);
  if (!file->Open(work)) {
    Say("Cannot write " + work.string());
    return false;
  }

  std::vector<uint8_t> data(kFrameBuffer);
  tagTEXT_HEADER textHeader{};
  std::vector<char> text(kTextBuffer);
  std::string error;
  // Remembers one picture for the whole run: when cameras 1 and 3 are exported, the AVI of camera
  // 3 is stamped with the time of camera 1's first picture.
  const auto picture = [&](const tagSAVEPARAM& h) {
    if (h.audio == 0 && h.camera == camera && h.keyFrame != 2 && !runFirstPicture_)
      runFirstPicture_ = h.time;
  };
  // The first frame: a delta frame is not written, its key frame primes.
  bool first;
  if (header.keyFrame == 0) {
    tagSAVEPARAM key{};
    first = db.GetCurrentIFrameHeader(&key, nullptr) != 0 &&
            db.GetCurrentIFrameData(data.data(), data.size(), nullptr, 0, nullptr) != 0;
    key.keyFrame = 2;
    first = first && file->Write(camera, key, data, nullptr, nullptr, &error);
  } else {
    // The header is read again because FindExportStart asked for no text header.
    first = db.GetCurrentHeader(&header, &textHeader) != 0 &&
            db.GetCurrentData(data.data(), data.size(), text.data(), text.size(), nullptr) != 0 &&
            file->Write(camera, header, data, &textHeader, text.data(), &error);
    if (first) picture(header);
  }
  if (!first) {
    file->Close();
    Say(error.empty() ? "Cannot write the first frame of camera " + std::to_string(camera + 1)
                      : error);
    return false;
  }
  // After a delta start this is the delta frame's time and not that of its older key frame, so the
  // file name begins where the export was asked to begin.
  SYSTEMTIME partStart = header.time;
  SYSTEMTIME last = header.time;
  std::optional<SYSTEMTIME> splitAt;  // the picture after which the part is due to be split
  const int64_t end = Seconds(request.end);
  while (!stop_) {
    const int moved = db.MoveNextPosition(&header, &textHeader);
    if (moved != 0) {
      Say(moved == 1 ? "Next Error" : "KON");
      break;
    }
    if (Seconds(header.time) > end) break;
    // An unreadable frame ends this camera, but what was written before it is still finished under
    // its final name.
    if (db.GetCurrentData(data.data(), data.size(), text.data(), text.size(), nullptr) == 0) break;
    // A part that is due to be split ends where its last picture was: the
    // next part opens with the next picture, so that no part is left with
    // sound alone (or nothing) when the run's pictures end first; the sound
    // between stays with the part before.
    if (splitAt && header.audio == 0 && header.camera == camera) {
      file->Close();
      FinishPart(request, camera, work, partStart, *splitAt);
      // Neighbouring parts share the split time: if the due picture is at 23:59:10 and the next at
      // 23:59:11, one name ends with 23_59_10 and the next begins with it.
      partStart = *splitAt;
      splitAt.reset();
      // The parts before are already finished, so there is nothing left to name, and the run goes
      // on with the next camera.
      if (!file->Open(work)) {
        Say("Cannot write " + work.string());
        return true;
      }
    }
    if (!file->Write(camera, header, data, &textHeader, text.data(), &error)) {
      if (!error.empty()) Say(error);
      break;
    }
    if (header.camera != camera) continue;
    last = header.time;
    picture(header);
    Say("cam=" + std::to_string(camera + 1) + ", time =" + ExportFrameTime(header.time) + " ");
    // Asked after pictures only. Mp4Part keeps the base answer, false, so an MP4 is never split.
    if (header.audio == 0 && file->SplitDue()) splitAt = header.time;
  }
  file->Close();
  FinishPart(request, camera, work, partStart, last);
  return true;
}

void CExportRun::FinishPart(const ExportRequest& request, int camera, const fs::path& work,
                            const SYSTEMTIME& first, const SYSTEMTIME& last) {
  const bool avi = request.format == ExportFormat::kAvi;
  const fs::path final = FreeExportName(request.folder, camera, first, last, avi ? "avi" : "mp4");
  std::error_code ec;
  fs::rename(work, final, ec);
  // The file keeps its working name and is not listed in made_.
  if (ec) {
    Say("Cannot name " + final.string() + ": " + ec.message());
    return;
  }
  Say("Wykonano " + final.string());
  fs::path made = final;
  if (avi) {
    const SYSTEMTIME t = runFirstPicture_.value_or(first);
    char recorded[64];
    std::snprintf(recorded, sizeof recorded, "%d,%d,%d,%d,%d,%d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    clip::stamp::AppendAviStamp(static_cast<uint32_t>(camera), final, recorded);
  } else if (request.format == ExportFormat::kPackage) {
    std::string error;
    // A successful build replaces the MP4 by the package, so the package's path is the one to
    // list. After a failure the MP4 stays under its final name but is not listed.
    const auto package = BuildClipPackage(final, camera, request.package, request.settings, &error);
    if (!package) {
      Say("The package was not made: " + error);
      return;
    }
    made = *package;
  }
  // madeFiles may be called from another thread during the run. The lock covers just the list, so
  // stamping and packing do not hold up a reader.
  std::lock_guard guard(lock_);
  made_.push_back(made);
}

}  // namespace replay::exporting
