#pragma once
// CSearchTextThread: the text search's worker. It reads the text database's
// rows of the query page after page (RecordKit's statements), leaves out
// rows whose text RecordKit refuses and rows whose picture the recorded-
// video database does not find, and hands the engine each row's picture
// with the row's text: a delta frame is preceded by its key frame (not
// listed) once per key frame and camera. It ends with state 0, or
// kStateNoRecordset when the text database gave no rows to read, and stops
// at once when asked.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/ado/ado_connection.h"
#include "platform/recstore/mp4db.h"
#include "sifter/search_frame.h"
#include "sifter/text_query.h"

namespace sifter {

inline constexpr int kStateTextEnd = 0;
inline constexpr int kStateNoRecordset = -102;

class CSearchTextThread {
 public:
  // A frame with its text header and text (both null without a text) and
  // the row's text.
  using FrameCallback = std::function<void(tagSEARCH_FRAME_HEADER& header, const uint8_t* data,
                                           const recstore::tagTEXT_HEADER* textHeader, const char* text,
                                           const std::string& rowText)>;
  using EndCallback = std::function<void(int state)>;

  // `deviceFolder`: the device-type files RecordKit reads.
  CSearchTextThread(recstore::CMP4DB& db, dvr::ado::CAdoConnection& connection, std::filesystem::path deviceFolder,
                    int deviceType, TextQuery query, FrameCallback onFrame, EndCallback onEnd);
  ~CSearchTextThread();  // stops and joins
  CSearchTextThread(const CSearchTextThread&) = delete;
  CSearchTextThread& operator=(const CSearchTextThread&) = delete;

  void Start();
  void Stop();
  void Join();
  // The walk itself, on the calling thread (Start runs it on the worker).
  void Run();

 private:
  int ReadRows(const recordkit::CRecordKitExt& kit);
  void HandRow(const std::string& rowText, recstore::tagPOS_ACCESS_INFO& info);
  void HandKeyFrame(const std::string& rowText, int camera);

  recstore::CMP4DB& db_;
  dvr::ado::CAdoConnection& connection_;
  std::filesystem::path deviceFolder_;
  int deviceType_;
  TextQuery query_;
  std::vector<recordkit::_tagSEARCHPARAM> params_;
  FrameCallback onFrame_;
  EndCallback onEnd_;
  std::atomic<bool> stop_{false};
  recstore::SYSTEMTIME lastKeyTime_{};
  int lastCamera_ = -1;
  std::vector<uint8_t> frame_;
  std::vector<char> text_;
  std::thread worker_;
};

}  // namespace sifter
