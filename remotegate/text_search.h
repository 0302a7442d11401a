#pragma once
// CTextSearch: the text searches of a session ("ET"). A worker reads the
// camera's stored lines of the span page by page (the text database of
// platform/recordkit), tests each line (the device-event search with the
// CPosTextFilter of the camera's device type, the item search with the
// text database's own item test), looks the picture of each accepted line
// up in the recorded-video database and sends an "ET" hit message for
// every line whose picture is found, then the closing message (also when
// the search cannot start, is stopped, or meets a database error, which is
// logged). The running flag is looked at once per row; a new search stops
// and joins the running one first.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/recordkit/item_match.h"
#include "platform/recordkit/record_kit.h"
#include "remotegate/pos_text_filter.h"
#include "remotegate/text_search_request.h"

namespace rgate {

class CSocketBase;

enum class TextSearchMode { DeviceEvent, Item };

// The search items of a device type as the client lists them: per item a
// digit ("0" an item with a label, "1" a number read after its name, "2"
// any other), its name and ","; "X," for a device type that does not load,
// "0," for one without items. At most `capacity` bytes.
struct SearchItemList {
  std::string list;
  int count = 0;
};
SearchItemList ListSearchItems(const std::filesystem::path& deviceFolder, int deviceType,
                               size_t capacity);

class CTextSearch {
 public:
  static constexpr int kPageRows = 500;
  // The pause after each hit, so that hits do not flood the connection.
  static constexpr int kConditionPauseMs = 10;
  static constexpr int kItemPauseMs = 1;

  // `deviceFolder`: the device-type files (DV beside the program);
  // `deviceTypeOf`: a camera's device type, or -1; `pauseAfterHits` false
  // only for measurements of the search itself.
  CTextSearch(CSocketBase& session, std::filesystem::path deviceFolder,
              std::function<int(int camera)> deviceTypeOf, bool pauseAfterHits = true);
  ~CTextSearch();
  CTextSearch(const CTextSearch&) = delete;
  CTextSearch& operator=(const CTextSearch&) = delete;

  // Stops the running search, then starts this one when its from year is
  // not 0.
  void Start(TextSearchMode mode, const TextSearchRequest& request);
  void Stop();

 private:
  void Run();
  // The rows of the span, page by page; hits are counted in `hits`.
  void Search(recordkit::CRecordKitExt& kit, int& hits);
  bool Accepts(const recordkit::CRecordKitExt& kit, const std::string& line) const;
  void Send(const std::string& message);

  CSocketBase& session_;
  std::filesystem::path deviceFolder_;
  std::function<int(int)> deviceTypeOf_;
  bool pauseAfterHits_;
  std::thread worker_;
  std::atomic<bool> run_{false};
  TextSearchMode mode_ = TextSearchMode::DeviceEvent;
  TextSearchRequest request_;
  CPosTextFilter filter_;
  std::vector<recordkit::_tagSEARCHPARAM> items_;
};

}  // namespace rgate
