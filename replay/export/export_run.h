#pragma once
// CExportRun: the clip export of chosen cameras over a time span, on a
// worker thread of its own, into AVI files (split into parts, each stamped),
// MP4 files or clip packages. It opens its own
// connection to the recordings, finds each camera's start, writes the frames
// up to the end time (sound padded and caught up), names each file by its
// first and last frame and packs it when asked. Status lines go to the
// callback from the worker thread: a window hands them on by a queued call.
// Burning the made files to a disc is the window's, on its own thread, once
// the run has ended (BurnExportedFiles, export_burn.h).

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "replay/export/avi_part.h"
#include "replay/export/clip_package.h"
#include "replay/export/export_audio.h"

namespace replay::exporting {

struct ExportRequest {
  std::string database;  // the recordings' path; empty: the default
  std::filesystem::path folder;
  std::array<bool, 32> cameras{};
  win::SYSTEMTIME start{}, end{};
  ExportFormat format = ExportFormat::kPackage;
  PackageSources package = DefaultPackageSources();  // for packages
  std::filesystem::path settings;   // halvane.dat: AVI_CODEC, the package's names
  AviLimits avi;                    // when an AVI part is split
};

// The frame the export starts a camera at: positions the database there.
// At or after the start second; else the recorded minute of the start's hour
// nearest to the start minute. False when neither is found.
bool FindExportStart(recstore::CMP4DB& db, int camera, const win::SYSTEMTIME& start,
                     recstore::tagSAVEPARAM& header);

class CExportRun {
 public:
  using Status = std::function<void(const std::string& line)>;

  explicit CExportRun(Status status);
  // Stops a run and waits for its thread.
  ~CExportRun();
  CExportRun(const CExportRun&) = delete;
  CExportRun& operator=(const CExportRun&) = delete;

  // False (nothing started) while a run goes on.
  bool Start(const ExportRequest& request);
  // Asks the run to end after the frame it writes, and waits for it: the
  // file being written is finished under its final name.
  void Stop();
  // Waits for the run's end.
  void Wait();
  bool running() const { return running_; }

  // The files made by the last run (after Wait or Stop).
  std::vector<std::filesystem::path> madeFiles() const;

 private:
  void Run(ExportRequest request);
  bool ExportCamera(recstore::CMP4DB& db, const ExportRequest& request, int camera);
  void FinishPart(const ExportRequest& request, int camera, const std::filesystem::path& work,
                  const win::SYSTEMTIME& first, const win::SYSTEMTIME& last);
  void Say(const std::string& line) const;

  Status status_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<std::filesystem::path> made_;
  CatchUpState catchUp_;
  std::optional<win::SYSTEMTIME> runFirstPicture_;  // every AVI stamp's recording time
};

}  // namespace replay::exporting
