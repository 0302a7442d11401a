#pragma once
// CSearchEngine: the motion search of one camera. It owns the database
// reader, the display decoder, the grid and the results file; its worker
// hands it frames, which it decodes and compares inside the drawn areas,
// writing every hit and every key frame into the results file and reporting
// each hit. Results are read back and shown through the display decoder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "sifter/frame_decoder.h"
#include "sifter/results_file.h"
#include "sifter/search_grid.h"
#include "sifter/search_thread.h"

namespace sifter {

// Called on the worker's thread for each hit: the record's offset in the
// results file and its frame header.
using SearchResultCallback =
    std::function<void(int64_t offset, int camera, const tagSEARCH_FRAME_HEADER& header)>;
using SearchEndCallback = std::function<void(int state)>;

struct MotionSearch {
  int camera = 0;
  recstore::SYSTEMTIME start{}, end{};
  std::vector<PaneRect> areas;  // none: the whole picture
  int sensitivity = 80;         // 0..100: a hit needs more than 2 x (100 - this) blocks
  int rate = 80;                // 0..100: a block changes by more than 100 - this
  std::optional<int> skip;      // frames skipped between two; none: MOTIONSIFTSKIP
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

  int hitCount() const { return hits_; }
  int status() const { return status_; }
  const CSearchGrid& grid() const { return grid_; }
  CFrameDecoder& display() { return display_; }
  CResultsFile& results() { return results_; }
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
  SearchEndCallback onEnd_;
  int camera_ = 0;
  int hits_ = 0;
  int status_ = -1;
  int64_t lastRecord_ = -1;
  int64_t lastKeyRecord_ = -1;
  int64_t shownKeyRecord_ = -1;
  recstore::tagTEXT_HEADER lastTextHeader_{};
};

}  // namespace sifter
