#pragma once
// CSearchEngine: the motion search of one camera. It owns the database
// reader, the display decoder, the grid and the results file; its worker
// hands it frames, which it decodes and compares inside the drawn areas,
// writing every hit and every key frame into the results file and reporting
// each hit. Results are read back and shown through the display decoder.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/bookmarks/bookmark_file.h"
#include "platform/recstore/avi_save_db.h"
#include "platform/recstore/mp4db.h"
#include "sifter/frame_decoder.h"
#include "sifter/pacing.h"
#include "sifter/results_file.h"
#include "sifter/search_grid.h"
#include "sifter/search_text_thread.h"
#include "sifter/search_thread.h"
#include "sifter/text_query.h"

namespace sifter {

// Called on the worker's thread for each hit: the record's offset in the
// results file and its frame header.
using SearchResultCallback =
    std::function<void(int64_t offset, int camera, const tagSEARCH_FRAME_HEADER& header)>;
using SearchEndCallback = std::function<void(int state)>;
// Called on the text worker's thread for each listed row: the record's
// offset, the row's camera, the frame header and the row's text.
using TextResultCallback = std::function<void(int64_t offset, int camera, const tagSEARCH_FRAME_HEADER& header,
                                              const std::string& text)>;

// What a clip package starts with and the player it carries.
struct ClipSources {
  std::filesystem::path extractor;  // the package's program
  std::filesystem::path player;     // packed as "MovieShow.exe", which the extractor starts
};
// "Unpacker" and "MovieShow" of the program folder.
ClipSources DefaultClipSources();

struct MotionSearch {
  int camera = 0;
  recstore::SYSTEMTIME start{}, end{};
  std::vector<PaneRect> areas;  // none: the whole picture
  int sensitivity = 80;         // 0..100: a hit needs more than 2 x (100 - this) blocks
  int rate = 80;                // 0..100: a block changes by more than 100 - this
  std::optional<int> skip;      // frames skipped between two; none: MOTIONSIFTSKIP
};

struct TextSearch {
  recstore::SYSTEMTIME start{}, end{};
  int deviceType = -1;     // the selected camera's (the all-camera type for kAllCameras)
  std::string connection;  // BuildQuery's
  TextQuery query;         // BuildQuery's; its camera is the searched one
  // The device-type files (DV beside the programs by default).
  std::filesystem::path deviceFolder = DefaultDeviceFolder();
  static std::filesystem::path DefaultDeviceFolder();
};

class CSearchEngine {
 public:
  static constexpr int kBlockSize = 4;

  CSearchEngine();
  ~CSearchEngine();
  CSearchEngine(const CSearchEngine&) = delete;
  CSearchEngine& operator=(const CSearchEngine&) = delete;

  // The pane the areas are drawn in, and the database (none: the system
  // folder's). The open result: 1 when it opened.
  int Init(int paneWidth, int paneHeight, const char* databasePath = nullptr);
  // False (with the reason) for an end before the start or a results file
  // that cannot be made; else the worker runs until the range ends.
  bool StartMotionSearch(const MotionSearch& search, SearchResultCallback onResult,
                         SearchEndCallback onEnd, std::string* reason = nullptr);
  // False (with the reason: "Error, the range is over!", "Fail to make
  // query", "Error, open text database!" or the results file) when it
  // cannot start; else the text worker runs to the last row. Its end state
  // is 0, or kStateNoRecordset ("Error, open recordset!").
  bool StartTextSearch(const TextSearch& search, TextResultCallback onResult, SearchEndCallback onEnd,
                       std::string* reason = nullptr);
  // A frame from the text worker with the row's text (one extra block of its
  // record); a frame the display decoder refuses is dropped.
  void OnTextFrame(tagSEARCH_FRAME_HEADER& header, const uint8_t* data, const recstore::tagTEXT_HEADER* textHeader,
                   const char* text, const std::string& rowText);

  // Stops the worker cooperatively and waits for it.
  void StopSearch();
  // Waits until the worker has ended by itself.
  void WaitForEnd();

  // A frame from the worker (its codec number turned into a letter here).
  void OnSearchFrame(tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                     const recstore::tagTEXT_HEADER* textHeader, const char* text);
  void OnSearchEnd(int state);

  // The record's frame into the display decoder, its key frame first when
  // the decoder does not hold that one yet. False for a negative offset
  // (the display is cleared) or a record that does not read.
  bool ShowRecord(int64_t offset);

  // A result as a bookmark: the folder of its database disk (Windows form)
  // and the record (frame time, camera, the three words of its stored
  // place). False for a record that does not read or a disk the database
  // does not know.
  bool ReadRecord(int64_t offset, std::string& folder, dvr::bookmarks::tagBOOKMARK& bookmark);

  // The display or the player decoder's picture stretched into `target`
  // (with its caption: see CFrameDecoder::Draw).
  void DrawDisplay(QPainter& painter, const QRect& target, bool caption = true) const { display_.Draw(painter, target, caption); }
  void DrawPlayer(QPainter& painter, const QRect& target, bool caption = true) const { player_.Draw(painter, target, caption); }
  // The display decoder's picture saved (CFrameDecoder::SaveStill) or
  // printed on a printer that is set up, without a site name.
  bool SaveStill(const std::filesystem::path& path) const { return display_.SaveStill(path); }
  bool PrintStill(QPrinter& printer) const { return display_.Print(printer, nullptr); }

  // --- playing on from a result, on the export player's thread, within the
  // range of the last search ---
  // The player decoder shows the frame the display shows (the selected
  // result) of the selected row's camera (0-based; -1: no row selected,
  // false).
  bool SeekToSelection(int camera);
  // The player decoder shows the camera's picture of exactly that time (its
  // key frame decoded first); false when the day or the picture is missing.
  bool SeekToFrameTime(const recstore::SYSTEMTIME& time, int camera);
  // One frame on or back, paced at a speed of 1 to 10 (-1: not paced). True
  // when a picture was decoded; false at the end of the data, past the end
  // (forward: the export is closed) or before the start of the range, and
  // for a sound frame. A text that does not fit 5,120 bytes is left out.
  bool StepNext(int speed);
  bool StepPrevious(int speed);
  // The player decoder made ready for a new sequence.
  bool PreparePlayer();
  void ResetPacing() { pacer_.ResetPacing(); }
  void PaceFrame(int speed, const tagSEARCH_FRAME_HEADER& header) { pacer_.PaceFrame(speed, header.time); }
  void SetPacer(CPacer pacer) { pacer_ = std::move(pacer); }

  // --- the clip export of the frames StepNext passes ---
  // Opens "CAM<camera + 1>_<tick count>.mp4" in the folder; true when it
  // opened or an export already runs.
  bool StartExport(const std::filesystem::path& folder);
  // Closes a running export and builds the package of the export last
  // closed (also of one closed by a step past the end of the range). Called
  // once the play thread has ended.
  void StopExport();
  // The clip package "<name>.EXE" beside "<name>.mp4" (the extractor, the
  // player and the MP4 file); on success the MP4 file is removed. False (the
  // MP4 file kept) for another ending or a failed build.
  bool BuildPackage(const std::filesystem::path& mp4);
  // The extractor and player packed (the program folder's by default).
  void SetClipSources(ClipSources sources) { clipSources_ = std::move(sources); }
  bool exporting() const { return exporting_; }
  const std::filesystem::path& exportPath() const { return exportPath_; }
  const std::string& packageError() const { return packageError_; }

  CFrameDecoder& player() { return player_; }
  // The text of the frame the player shows (empty: none shown).
  const std::string& playerText() const { return playerText_; }

  // For a progress bar: the searched span in seconds, and the seconds from
  // its start to the frame last handled (the whole span once the search has
  // ended or was stopped).
  int progressRange() const { return progressRange_; }
  int progressPosition() const { return progressPosition_; }

  int hitCount() const { return hits_; }
  int status() const { return status_; }
  const CSearchGrid& grid() const { return grid_; }
  CFrameDecoder& display() { return display_; }
  CResultsFile& results() { return results_; }
  const CResultsFile& results() const { return results_; }
  recstore::CMP4DB& database() { return db_; }

 private:
  recstore::CMP4DB db_;
  bool open_ = false;
  int paneWidth_ = 352, paneHeight_ = 240;
  CSearchGrid grid_;
  std::vector<PaneRect> areas_;
  int countThreshold_ = 20, changeThreshold_ = 20;
  CFrameDecoder display_;
  CResultsFile results_;
  std::vector<uint8_t> grey_;
  std::unique_ptr<CSearchThread> worker_;
  SearchResultCallback onResult_;
  // Appends the frame's record (linked to the last key-frame record unless
  // it is one); its offset, -1 when it could not be written.
  int64_t AppendRecord(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                       const recstore::tagTEXT_HEADER* textHeader, const char* text, const std::string* extra);
  void ResetResults();
  // A frame of a worker into the display decoder, with the text to draw over it.
  bool DecodeForDisplay(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                        const recstore::tagTEXT_HEADER* textHeader, const char* text);
  // The text search.
  std::unique_ptr<dvr::ado::CAdoConnection> connection_;
  std::unique_ptr<CSearchTextThread> textWorker_;
  TextResultCallback onTextResult_;
  SearchEndCallback onEnd_;
  int camera_ = 0;
  std::atomic<int> hits_{0};
  std::atomic<int> status_{-1};
  std::atomic<int> progressRange_{0}, progressPosition_{0};
  int64_t lastRecord_ = -1;
  int64_t lastKeyRecord_ = -1;
  int64_t shownKeyRecord_ = -1;
  recstore::tagTEXT_HEADER lastTextHeader_{};
  recstore::SYSTEMTIME start_{}, end_{};

  // The player.
  bool ReadCurrent(recstore::tagTEXT_HEADER* text, recstore::tagDB_DATA_POS& position);
  bool DecodeKeyOfPosition();
  bool DecodeCurrent(const recstore::tagSAVEPARAM& stored, const recstore::tagDB_DATA_POS& position);
  void KeepFrameText(const recstore::tagTEXT_HEADER& text);
  void NotePictureKeyFrame(const recstore::tagSAVEPARAM& stored);
  CFrameDecoder player_;
  CPacer pacer_;
  int playerCamera_ = -1;
  bool keyDecoded_ = false;
  recstore::SYSTEMTIME lastKeyTime_{};
  std::vector<uint8_t> frame_;
  std::vector<char> text_;
  std::string playerText_;

  // The export.
  void SaveExportFrame(const recstore::tagSAVEPARAM& stored, const recstore::tagTEXT_HEADER& text);
  void CloseExport();
  std::atomic<bool> exporting_{false};
  bool firstSaved_ = false;
  bool packagePending_ = false;
  std::unique_ptr<recstore::CAVISaveDB> writer_;
  std::filesystem::path exportPath_;
  std::string packageError_;
  ClipSources clipSources_ = DefaultClipSources();
};

}  // namespace sifter
