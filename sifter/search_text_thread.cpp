/*
 * Walks the rows of a text query page by page and hands the pictures they point at to a callback.
 * Run loads the device type, ReadRows filters the rows and looks up their place in the video
 * database, and HandRow reads the picture there. For a delta frame, HandKeyFrame goes first. Both
 * read into frame_, so the callback must be done with the data when it returns.
 */
#include "sifter/search_text_thread.h"

#include <cstring>

#include "common/ado/ado_recordset.h"
#include "platform/recordkit/text_table.h"
#include "platform/recstore/time_util.h"
#include "sifter/results_file.h"

namespace sifter {

namespace {

constexpr int kPageRows = 500;

}  // namespace

// params_ is made from query_.params, which works because the class declares query_ before
// params_. Keep that order.
CSearchTextThread::CSearchTextThread(recstore::CMP4DB& db, dvr::ado::CAdoConnection& connection,
                                     std::filesystem::path deviceFolder, int deviceType, TextQuery query,
                                     FrameCallback onFrame, EndCallback onEnd)
    : db_(db),
      connection_(connection),
      deviceFolder_(std::move(deviceFolder)),
      deviceType_(deviceType),
      query_(std::move(query)),
      params_(RecordKitParams(query_.params)),
      onFrame_(std::move(onFrame)),
      onEnd_(std::move(onEnd)),
      frame_(kFrameBufferBytes, 0),
      text_(kMaxTextBytes, '\0') {}

// The worker uses the members, so it has to end before they go.
CSearchTextThread::~CSearchTextThread() { Stop(); }

void CSearchTextThread::Start() {
  stop_ = false;
  worker_ = std::thread([this] { Run(); });
}

// Asks the worker to end and waits for it, where Join only waits. Neither may be called from the
// worker's own callbacks, as a thread cannot join itself.
void CSearchTextThread::Stop() {
  stop_ = true;
  Join();
}

void CSearchTextThread::Join() {
  if (worker_.joinable()) worker_.join();
}

void CSearchTextThread::Run() {
  recordkit::CRecordKitExt kit(deviceFolder_);
  // A device type that does not load ends the search with the same state as a finished one.
  const int state = kit.LoadData(deviceType_) ? ReadRows(kit) : kStateTextEnd;
  if (onEnd_) onEnd_(state);
}

int CSearchTextThread::ReadRows(const recordkit::CRecordKitExt& kit) {
  lastKeyTime_ = {};
  lastCamera_ = -1;
  recordkit::TextPage page{query_.camera, 0, kPageRows};
  // Only a failure on the first page is reported as having no recordset; on a later page it counts
  // as the end.
  for (bool first = true; !stop_; first = false) {
    recordkit::SelectStatement statement;
    dvr::ado::CAdoRecordset rows;
    if (!QueryPage(kit, query_, page, statement) || !rows.Open(&connection_, statement.sql, statement.values))
      return first ? kStateNoRecordset : kStateTextEnd;
    int read = 0;
    for (; !rows.IsEOF() && !stop_; rows.MoveNext()) {
      // Counts refused rows too, since the test for the last page compares it with the page size.
      ++read;
      // Moved on before any row is skipped, so the next page does not bring the same rows again. A
      // row without an id keeps the previous one.
      page.afterId = rows.GetFieldInt("f_id").value_or(static_cast<int32_t>(page.afterId));
      recstore::tagPOS_ACCESS_INFO info{};
      recordkit::LineTime time;
      if (!recordkit::ParseLineTime(rows.GetFieldValue("f_systime").value_or(""), time) ||
          !rows.GetFieldText("f_savepath", info.savePath, sizeof info.savePath))
        continue;
      info.time = recordkit::SystemTimeOf(time);
      info.position = static_cast<uint32_t>(rows.GetFieldInt("f_savepos").value_or(0));
      info.camera = rows.GetFieldInt("f_cam").value_or(-1);
      // Key frames of two cameras can share a time, so a change of camera forgets the last one.
      if (info.camera != lastCamera_) lastKeyTime_ = {};
      lastCamera_ = info.camera;
      std::string rowText;
      const long size = rows.GetFieldActualSize("f_text");
      // A row with an empty text skips RecordKit's check and is still handed over.
      if (size > 0) {
        // One byte more than the text, for the terminator, which is cut off again below.
        rowText.assign(static_cast<size_t>(size) + 1, '\0');
        if (!rows.GetFieldText("f_text", rowText.data(), rowText.size())) continue;
        rowText.resize(static_cast<size_t>(size));
        if (!kit.IsValidSearchRecord(rowText.c_str(), params_.data(), static_cast<int>(params_.size()), 0)) continue;
      }
      if (!db_.GetImageInfoFromDB_POS(&info)) continue;
      // The results file keeps a row's text in one block of the text buffer's size.
      if (rowText.size() > kMaxTextBytes) rowText.resize(kMaxTextBytes);
      HandRow(rowText, info);
    }
    // Fewer rows than asked for means the last page: 499 of 500 ends the walk, a full 500 asks for
    // another.
    if (read < page.rows) break;
  }
  return kStateTextEnd;
}

// Sends the key frame of the current position unless its time is that of the last one sent, so
// several rows on deltas of one key send it once.
void CSearchTextThread::HandKeyFrame(const std::string& rowText, int camera) {
  recstore::tagSAVEPARAM key{};
  recstore::tagDB_DATA_POS place{};
  if (!db_.GetCurrentIFrameHeader(&key, nullptr) || key.keyFrame == 0 || key.marker != recstore::kRecordMarker ||
      recstore::TimeKey(key.time) == recstore::TimeKey(lastKeyTime_))
    return;
  if (!db_.GetCurrentIFrameData(frame_.data(), kFrameBufferBytes, nullptr, 0, &place)) return;
  tagSEARCH_FRAME_HEADER header = FrameHeaderOf(key, place);
  header.camera = static_cast<uint32_t>(camera);
  header.textFlag = 0;
  header.listFlag = 0;
  // Noted only after a successful read, so a key that could not be read is tried again for the
  // next row.
  lastKeyTime_ = key.time;
  onFrame_(header, frame_.data(), nullptr, nullptr, rowText);
}

void CSearchTextThread::HandRow(const std::string& rowText, recstore::tagPOS_ACCESS_INFO& info) {
  recstore::tagSAVEPARAM stored{};
  recstore::tagTEXT_HEADER textHeader{};
  if (!db_.MovePositionDirect(info.folder, info.place.volume, info.place.position, &stored, &textHeader)) return;
  // Has to come before the frame's own read, which replaces the key in frame_.
  if (stored.keyFrame == 0) HandKeyFrame(rowText, info.camera);
  // A text is read into the text buffer at most: a longer one is cut there.
  if (textHeader.textLength >= kMaxTextBytes) textHeader.textLength = kMaxTextBytes - 1;
  // Room for the text and its terminator: 20 characters ask for 21 bytes, no text for none.
  const uint32_t textCapacity = textHeader.textLength > 0 ? textHeader.textLength + 1 : 0;
  recstore::tagDB_DATA_POS place{};
  if (!db_.GetCurrentData(frame_.data(), kFrameBufferBytes, textCapacity ? text_.data() : nullptr, textCapacity,
                          &place))
    return;
  tagSEARCH_FRAME_HEADER header = FrameHeaderOf(stored, place);
  // The row's camera number replaces the stored one.
  header.camera = static_cast<uint32_t>(info.camera);
  header.listFlag = stored.keyFrame == 2 ? 0 : 1;
  const bool withText = header.textFlag == 1 && textHeader.textLength > 0;
  onFrame_(header, frame_.data(), withText ? &textHeader : nullptr, withText ? text_.data() : nullptr, rowText);
}

}  // namespace sifter
