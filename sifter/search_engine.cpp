/*
 * Runs a motion search on a worker thread and keeps its results. StartMotionSearch sets up the
 * thresholds, the grid and a fresh results file, then starts the worker, which calls OnSearchFrame
 * for its frames and OnSearchEnd at the end. A frame is decoded, compared on the grid and, if it
 * is a hit or a key frame, appended to the file. The record offsets tie the rest together: they
 * are passed to the result callback, link frames to their key frames, and are what ShowRecord and
 * ReadRecord take.
 */
#include "sifter/search_engine.h"

#include <cstring>

namespace sifter {

CSearchEngine::CSearchEngine() : frame_(kFrameBufferBytes, 0), text_(kMaxTextBytes, '\0') {
  display_.Reset(0);
  player_.Reset(2);
}

CSearchEngine::~CSearchEngine() {
  // The workers go first, because the search worker reads through db_ and calls back into this
  // object.
  StopSearch();
  StopExport();
  if (open_) db_.CloseSearchDataBase();
}

int CSearchEngine::Init(int paneWidth, int paneHeight, const char* databasePath) {
  paneWidth_ = paneWidth;
  paneHeight_ = paneHeight;
  grid_.SetAreas({}, paneWidth_, paneHeight_);
  grid_.Setup(paneWidth_, paneHeight_);
  const int opened = databasePath ? db_.OpenSearchDataBase(databasePath) : db_.OpenSearchDataBase();
  open_ = opened == 1;
  return opened;
}

bool CSearchEngine::StartMotionSearch(const MotionSearch& search, SearchResultCallback onResult,
                                      SearchEndCallback onEnd, std::string* reason) {
  if (LocalSeconds(search.end) < LocalSeconds(search.start)) {
    if (reason) *reason = "Error, the range is over!";
    return false;
  }
  // An earlier worker must have ended before the range, areas and thresholds it uses are replaced.
  // A refused range returns above this and leaves a running search alone.
  StopSearch();
  camera_ = search.camera;
  start_ = search.start;
  end_ = search.end;
  areas_ = search.areas;
  grid_.SetAreas(areas_, paneWidth_, paneHeight_);
  grid_.Setup(-1, -1);
  // Higher settings give lower thresholds: a sensitivity of 80 becomes 20, and so does a rate of
  // 80.
  countThreshold_ = 100 - search.sensitivity;
  changeThreshold_ = 100 - search.rate;
  // This deletes the previous search's file, so offsets handed out earlier no longer hold.
  if (!results_.Create()) {
    if (reason) *reason = "the results file could not be made";
    return false;
  }
  // Needs start_ and end_ already set, as the progress range is their difference. It and the
  // callbacks must be in place before Start, since the worker may deliver a frame at once.
  ResetResults();
  onResult_ = std::move(onResult);
  onEnd_ = std::move(onEnd);
  worker_ = std::make_unique<CSearchThread>(
      db_, camera_, search.start, search.end,
      [this](tagSEARCH_FRAME_HEADER& h, const uint8_t* data, const recstore::tagTEXT_HEADER* th,
             const char* text) { OnSearchFrame(h, data, th, text); },
      [this](int state) { OnSearchEnd(state); });
  if (search.skip) worker_->SetSkipCount(*search.skip);
  worker_->Start();
  return true;
}

bool CSearchEngine::DecodeForDisplay(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                                     const recstore::tagTEXT_HEADER* textHeader, const char* text) {
  if (!display_.Prepare(header, data)) return false;
  if (textHeader != nullptr && text != nullptr) display_.SetFrameText(*textHeader, text);
  progressPosition_ = static_cast<int>(std::abs(LocalSeconds(header.time) - LocalSeconds(start_)));
  return true;
}

void CSearchEngine::ResetResults() {
  progressRange_ = static_cast<int>(LocalSeconds(end_) - LocalSeconds(start_));
  progressPosition_ = 0;
  lastRecord_ = lastKeyRecord_ = shownKeyRecord_ = -1;
  lastTextHeader_ = {};
  status_ = -1;
  hits_ = 0;
}

void CSearchEngine::StopSearch() {
  if (!worker_ && !textWorker_) return;
  // Both workers are told to stop before either is destroyed. With no worker left the method
  // returns early and does not touch the progress.
  if (worker_) worker_->Stop();
  if (textWorker_) textWorker_->Stop();
  worker_.reset();
  textWorker_.reset();
  progressPosition_ = progressRange_.load();
}

void CSearchEngine::WaitForEnd() {
  if (worker_) worker_->Join();
  if (textWorker_) textWorker_->Join();
  worker_.reset();
  textWorker_.reset();
}

void CSearchEngine::OnSearchFrame(tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                                  const recstore::tagTEXT_HEADER* textHeader, const char* text) {
  ToDecoderHeader(header);
  if (!DecodeForDisplay(header, data, textHeader, text)) return;

  grid_.Setup(display_.width(), display_.height());
  grid_.ComputeBlockMeans(display_.picture().data(), grey_, display_.topDown());
  bool hit = grid_.CountChangedBlocks(countThreshold_, changeThreshold_);
  if (textHeader != nullptr && text != nullptr) {
    if (std::memcmp(textHeader, &lastTextHeader_, sizeof lastTextHeader_) == 0) hit = true;
    lastTextHeader_ = *textHeader;
  }
  // Key frames are stored even without a hit, because a later hit can only be shown after the key
  // frame its record links to.
  if (!hit && header.keyFlag < 1) return;

  const int64_t offset = AppendRecord(header, data, textHeader, text, nullptr);
  if (offset < 0) return;
  if (hit) {
    // A hit with keyFlag 2 is stored and counted, but not reported to the callback.
    if (header.keyFlag != 2 && onResult_) onResult_(offset, camera_, header);
    grid_.TakeReference();
    ++hits_;
  }
}

int64_t CSearchEngine::AppendRecord(const tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                                    const recstore::tagTEXT_HEADER* textHeader, const char* text,
                                    const std::string* extra) {
  ResultRecord record;
  // With a key frame stored at 0, the following frames carry link 0 until another key frame is
  // stored; a key frame itself gets -1.
  record.head.keyFrameLink = header.keyFlag >= 1 ? -1 : static_cast<int32_t>(lastKeyRecord_);
  record.head.frame = header;
  if (extra) record.extras.push_back(*extra);
  record.data.assign(data, data + header.dataLength);
  if (header.textFlag == 1 && textHeader != nullptr) {
    record.textHeader = *textHeader;
    // The copy stops at the first zero byte, at textLength or at 5,119 bytes, whichever comes
    // first, which keeps the text within what Read accepts.
    if (text != nullptr && textHeader->show != 0)
      record.text.assign(text, strnlen(text, std::min<size_t>(textHeader->textLength, kMaxTextBytes - 1)));
  }
  const int64_t offset = results_.Append(record);
  if (offset < 0) return -1;
  // Reached only after a successful append, so neither offset ever names a record that failed to
  // write.
  lastRecord_ = offset;
  if (header.keyFlag >= 1) lastKeyRecord_ = offset;
  return offset;
}

void CSearchEngine::OnSearchEnd(int state) {
  status_ = state;
  progressPosition_ = progressRange_.load();
  // With nothing stored lastRecord_ is still -1 and the display is cleared. Status, progress and
  // display are all settled before the end callback runs.
  ShowRecord(lastRecord_);
  if (onEnd_) onEnd_(state);
}

bool CSearchEngine::ShowRecord(int64_t offset) {
  if (offset < 0) {
    display_.Clear();
    return false;
  }
  const std::optional<ResultRecord> record = results_.Read(offset);
  if (!record) return false;
  const int64_t link = record->head.keyFrameLink;
  // The key frame is decoded only when the link changes: with a key frame at 0 and records at
  // 5,000 and 9,000 linked to it, showing both in turn decodes the key frame once.
  if (link >= 0 && link != shownKeyRecord_) {
    shownKeyRecord_ = link;
    if (const std::optional<ResultRecord> key = results_.Read(link))
      display_.Prepare(key->head.frame, key->data.data());
  }
  if (display_.Prepare(record->head.frame, record->data.data()) && record->textHeader)
    display_.SetFrameText(*record->textHeader, record->text);
  if (record->head.frame.keyFlag != 0) shownKeyRecord_ = offset;
  return true;
}

bool CSearchEngine::ReadRecord(int64_t offset, std::string& folder, dvr::bookmarks::tagBOOKMARK& bookmark) {
  // Only the 72-byte head is read, as the bookmark needs no picture data. folder and bookmark stay
  // untouched until the disk's directory has been found.
  const std::optional<tagRESULT_RECORD> head = results_.ReadHead(offset);
  if (!head) return false;
  recstore::tagDB_DATA_POS position{};
  std::memcpy(&position, head->frame.position, sizeof position);
  char path[recstore::kMaxPath] = {};
  if (!db_.GetDirectory(static_cast<int>(position.disk), path)) return false;
  folder = path;
  bookmark.time = head->frame.time;
  bookmark.camera = static_cast<int32_t>(head->frame.camera);
  bookmark.disk = static_cast<int32_t>(position.disk);
  bookmark.position1 = position.volume;
  bookmark.position2 = position.position;
  return true;
}

}  // namespace sifter
