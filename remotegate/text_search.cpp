/*
 * Lists the search items of a device type and runs a session's text searches on a worker thread.
 * Start prepares the filter or the item conditions and launches Run, which loads the device type,
 * lets Search page through the stored lines and then sends the closing message. The request, mode,
 * filter and items have no lock: Start changes them only after Stop has joined the previous
 * worker. The atomic run_ is the one signal between the threads while a search is under way.
 */
#include "remotegate/text_search.h"

#include <chrono>
#include <cstring>

#include "common/ado/ado_recordset.h"
#include "platform/recordkit/device_type_file.h"
#include "platform/recordkit/text_table.h"
#include "platform/recstore/mp4db.h"
#include "remotegate/server_log.h"
#include "remotegate/socket_base.h"

namespace rgate {
namespace {

constexpr size_t kConnectionBytes = 1256;
constexpr size_t kStatementBytes = 1024;

void LogFailure(const std::string& what, const db::Error& error) {
  AppendServerLog("TextSearch", what + ": " + error.source + " " + error.description);
}

}  // namespace

SearchItemList ListSearchItems(const std::filesystem::path& deviceFolder, int deviceType,
                               size_t capacity) {
  SearchItemList out;
  recordkit::CRecordKitExt kit(deviceFolder);
  if (deviceType < 0 || kit.LoadData(deviceType) == 0) return {"X,", 0};
  out.count = kit.GetItemSearchElementsCount(deviceType);
  if (out.count == 0) out.list = "0,";
  for (int i = 0; i < out.count; ++i) {
    recordkit::_tagITEMSEARCHINFO item{};
    if (!kit.GetItemSearchElementByIndex(deviceType, i, &item)) continue;
    // A label takes precedence over the kind: "Cashier,1,EMP:" gives 0 and "Total,2" gives 1.
    const char digit = item.label[0] ? '0' : item.kind == 2 && item.column == 0 ? '1' : '2';
    const std::string entry = digit + std::string(item.name) + ",";
    // Stops at the first entry that does not fit, so no name is cut; count still gives the full
    // number of items.
    if (out.list.size() + entry.size() > capacity) break;
    out.list += entry;
  }
  return out;
}

CTextSearch::CTextSearch(CSocketBase& session, std::filesystem::path deviceFolder,
                         std::function<int(int camera)> deviceTypeOf, bool pauseAfterHits)
    : session_(session),
      deviceFolder_(std::move(deviceFolder)),
      deviceTypeOf_(std::move(deviceTypeOf)),
      pauseAfterHits_(pauseAfterHits) {}

CTextSearch::~CTextSearch() { Stop(); }

// Returns only once the worker has ended, so it must not be called from the worker. A worker that
// finished by itself is still joinable and is joined here too; assigning a new thread over it
// would terminate the program.
void CTextSearch::Stop() {
  run_ = false;
  if (worker_.joinable()) worker_.join();
}

void CTextSearch::Start(TextSearchMode mode, const TextSearchRequest& request) {
  Stop();
  mode_ = mode;
  request_ = request;
  filter_.ResetConditions();
  items_.clear();
  if (mode == TextSearchMode::DeviceEvent) {
    filter_.SetSwitches(request.flags);
    filter_.SetAmountMode(request.amountMode);
    filter_.ParseConditions(std::string_view(request.text).substr(0, CPosTextFilter::kMaxSearchText));
  } else {
    items_ = ParseItemConditions(request.text);
  }
  // A from year of 0 thus only cancels: the old search has stopped, no worker starts and no
  // closing message is sent for this request.
  if (request.from.year == 0) return;
  // Set before the thread exists, or the worker could find it false and end without reading a row.
  run_ = true;
  worker_ = std::thread([this] { Run(); });
}

void CTextSearch::Send(const std::string& message) {
  session_.SendAll(message.data(), static_cast<int>(message.size()));
}

void CTextSearch::Run() {
  const int camera = request_.camera;
  // This callback runs on the worker thread, not on the caller of Start.
  const int type = deviceTypeOf_(camera);
  recordkit::CRecordKitExt kit(deviceFolder_);
  if (mode_ == TextSearchMode::DeviceEvent && type >= 0)
    filter_.SetDeviceType(LoadPosDeviceType(recordkit::DeviceTypeFileIn(deviceFolder_, type)));
  // An item search needs only a device type that loads; a device-event search also needs that type
  // to have at least one item.
  const bool loaded = kit.LoadData(type) != 0 &&
                      (mode_ == TextSearchMode::Item || kit.GetItemSearchElementsCount(type) > 0);
  int hits = 0;
  if (loaded) Search(kit, hits);
  Send(TextListEnd(camera));
  run_ = false;
}

bool CTextSearch::Accepts(const recordkit::CRecordKitExt& kit, const std::string& line) const {
  if (mode_ == TextSearchMode::DeviceEvent) return filter_.MatchLine(line);
  return kit.IsValidSearchRecord(line.c_str(), items_.data(), static_cast<int>(items_.size()), 0) != 0;
}

void CTextSearch::Search(recordkit::CRecordKitExt& kit, int& hits) {
  char connection[kConnectionBytes];
  if (!kit.GetConnectionString(connection, sizeof connection)) return;
  dvr::ado::CAdoConnection database;
  db::Error error;
  if (!database.Open(connection, error)) {
    LogFailure("the text database does not open", error);
    return;
  }
  recstore::CMP4DB pictures;
  if (!pictures.OpenSearchDataBase()) {
    AppendServerLog("TextSearch", "the recorded-video database does not open");
    return;
  }
  const int camera = request_.camera;
  const std::string from = request_.from.Text(), to = request_.to.Text();
  const int pause = mode_ == TextSearchMode::Item ? kItemPauseMs : kConditionPauseMs;
  recordkit::TextPage page{camera, 0, kPageRows};
  while (run_) {
    recordkit::SelectStatement statement;
    // The search values come back apart from the SQL text and are handed to Open separately. For a
    // device-event search items_ is empty, and the filter does its work in Accepts.
    if (!kit.GetSelectQueryByItemIndex(0, from.c_str(), to.c_str(), items_.data(),
                                       static_cast<int>(items_.size()), 0, page, kStatementBytes,
                                       statement))
      return;
    dvr::ado::CAdoRecordset rows;
    if (!rows.Open(&database, statement.sql, statement.values)) {
      LogFailure("the text query failed", {db::kErrUnspecified, "RecordKit", statement.sql});
      return;
    }
    int read = 0;
    for (; !rows.IsEOF() && run_; rows.MoveNext()) {
      ++read;
      // Moved on before any of the checks below can skip the row; otherwise a skipped row at the
      // end of a page would be read again.
      page.afterId = rows.GetFieldInt("f_id").value_or(page.afterId);
      if (rows.GetFieldInt("f_cam").value_or(-1) != camera) continue;
      const long size = rows.GetFieldActualSize("f_text");
      if (size <= 0) continue;
      std::string line(size_t(size) + 1, '\0');
      if (!rows.GetFieldText("f_text", line.data(), line.size())) continue;
      line.resize(size_t(size));
      if (!Accepts(kit, line)) continue;
      // Only accepted lines have their picture looked up.
      recstore::tagPOS_ACCESS_INFO info{};
      recordkit::LineTime time;
      if (!recordkit::ParseLineTime(rows.GetFieldValue("f_systime").value_or(""), time) ||
          !rows.GetFieldText("f_savepath", info.savePath, sizeof info.savePath))
        continue;
      info.time = recordkit::SystemTimeOf(time);
      info.camera = camera;
      info.position = uint32_t(rows.GetFieldInt("f_savepos").value_or(0));
      // A line without a picture is dropped before hits is raised, so the numbers sent have no
      // gaps.
      if (pictures.GetImageInfoFromDB_POS(&info) == 0) continue;
      TextHit hit;
      hit.time = info.time;
      hit.number = ++hits;
      hit.camera = camera;
      hit.savePos = info.position;
      hit.place.place = info.place;
      hit.place.camera = uint8_t(camera);
      hit.place.keyFrame = info.header.keyFrame;
      hit.line = std::move(line);
      Send(TextHitMessage(hit));
      if (pauseAfterHits_) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    // A short page is the last one. With exactly 1000 rows, two pages of 500 are full and a third,
    // empty one ends the search.
    if (read < page.rows) return;
  }
}

}  // namespace rgate
