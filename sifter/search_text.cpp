// The text search's side of the engine: the connection to the text
// database, the text worker, and the records of the rows it hands over.
#include <cstdio>

#include "common/ado/ado_connection.h"
#include "platform/recordkit/device_type_file.h"
#include "platform/win/paths.h"
#include "sifter/search_engine.h"

namespace sifter {

std::filesystem::path TextSearch::DefaultDeviceFolder() { return recordkit::DeviceTypeFolder(win::ProgramFolder()); }

// A refused range or query returns before StopSearch, so a running search goes on undisturbed.
// True means only that the worker was started; how it went comes later through onEnd.
bool CSearchEngine::StartTextSearch(const TextSearch& search, TextResultCallback onResult, SearchEndCallback onEnd,
                                    std::string* reason) {
  const auto fail = [reason](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (LocalSeconds(search.end) < LocalSeconds(search.start)) return fail("Error, the range is over!");
  if (search.connection.empty() || search.query.start.empty()) return fail("Fail to make query");
  // An earlier text worker holds a reference to connection_, so it has to be stopped before the
  // connection is closed and opened again.
  StopSearch();
  camera_ = search.query.camera;
  // The range also bounds the player, whose steps stop at start_ and end_.
  start_ = search.start;
  end_ = search.end;
  if (!results_.Create()) return fail("the results file could not be made");
  if (!connection_) connection_ = std::make_unique<dvr::ado::CAdoConnection>();
  connection_->Close();
  db::Error error;
  if (!connection_->Open(search.connection, error)) {
    std::fprintf(stderr, "Sifter: the text database does not open: %s\n", error.description.c_str());
    return fail("Error, open text database!");
  }
  ResetResults();
  // Both callbacks are in place before the worker starts, since it may call them straight away.
  onTextResult_ = std::move(onResult);
  onEnd_ = std::move(onEnd);
  // The two lambdas run on the worker's thread, and so do OnTextFrame and OnSearchEnd.
  textWorker_ = std::make_unique<CSearchTextThread>(
      db_, *connection_, search.deviceFolder, search.deviceType, search.query,
      [this](tagSEARCH_FRAME_HEADER& h, const uint8_t* data, const recstore::tagTEXT_HEADER* th, const char* text,
             const std::string& row) { OnTextFrame(h, data, th, text, row); },
      [this](int state) { OnSearchEnd(state); });
  textWorker_->Start();
  return true;
}

void CSearchEngine::OnTextFrame(tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                                const recstore::tagTEXT_HEADER* textHeader, const char* text,
                                const std::string& rowText) {
  // Comes first, so that decoding, the record and the callback all see the codec letter and the
  // picture size.
  ToDecoderHeader(header);
  if (!DecodeForDisplay(header, data, textHeader, text)) return;
  const int64_t offset = AppendRecord(header, data, textHeader, text, &rowText);
  // A key frame sent ahead of a delta has list flag 0: it is decoded and recorded, but neither
  // reported nor counted as a hit.
  if (offset < 0 || header.listFlag != 1) return;
  if (onTextResult_)
    onTextResult_(offset, camera_ == kAllCameras ? static_cast<int>(header.camera) : camera_, header, rowText);
  ++hits_;
}

}  // namespace sifter
