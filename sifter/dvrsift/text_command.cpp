/*
 * Runs one text search from command-line options to exit code. The options fill up to three
 * condition rows, BuildQuery turns these and the device type into a connection and a query, and
 * the engine runs that query while a callback prints each row. Usage errors return 2 through the
 * usage helpers before anything is opened; later failures return 1.
 */
#include "sifter/dvrsift/text_command.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include "common/program_help.h"
#include "platform/win/paths.h"
#include "sifter/dvrsift/command_io.h"
#include "sifter/search_engine.h"

namespace dvrsift {

namespace {

// "INDEX=VALUE", "INDEX=VALUE~END" or "INDEX=~END": a condition on the
// device type's item INDEX (from 0); a range end asks for a range.
bool ParseItem(std::string_view text, sifter::ConditionRow& row) {
  const size_t equals = text.find('=');
  // Text such as "=5" is refused here, since strtol would read the empty index as 0.
  if (equals == std::string_view::npos || equals == 0) return false;
  const std::string index(text.substr(0, equals));
  char* end = nullptr;
  const long item = std::strtol(index.c_str(), &end, 10);
  // Anything left after the digits, as in "3x", makes the index invalid.
  if (*end != '\0' || item < 0 || item > 253) return false;
  const std::string_view value = text.substr(equals + 1);
  // The first tilde splits the value: "2=100~200" gives item 2, value "100" and range end "200",
  // while "2=~200" leaves the value empty. Without a tilde, substr takes the whole value and the
  // row is of the plain value kind.
  const size_t tilde = value.find('~');
  row.itemData = sifter::ItemData(static_cast<int>(item), tilde == std::string_view::npos ? sifter::kKindValue : sifter::kKindRange);
  row.rangeChecked = tilde != std::string_view::npos;
  row.value = std::string(value.substr(0, tilde));
  if (row.rangeChecked) row.rangeEnd = std::string(value.substr(tilde + 1));
  return true;
}

}  // namespace

int TextSearchCommand(int argc, char** argv) {
  int camera = 0;
  bool from = false, to = false;
  recstore::SYSTEMTIME start{}, end{};
  std::array<sifter::ConditionRow, sifter::kTextConditions> rows{};
  size_t conditions = 0;
  std::optional<int> deviceType;
  std::string keep;
  sifter::TextSearch search;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return dvr::UsageError("dvrsift", std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    if (arg == "--camera") {
      camera = value == "all" ? sifter::kAllCameras : std::atoi(std::string(value).c_str());
    } else if (arg == "--from") {
      from = ParseTime(value, start);
    } else if (arg == "--to") {
      to = ParseTime(value, end);
    } else if (arg == "--device-type") {
      deviceType = std::atoi(std::string(value).c_str());
    } else if (arg == "--keep") {
      keep = value;
    } else if (arg == "--devices") {
      search.deviceFolder = value;
    } else if (arg == "--text" || arg == "--item") {
      // --text and --item share the three rows, and this check must come before the index below
      // moves past the array. Rows not used keep their default contents.
      if (conditions == rows.size()) return dvr::UsageError("dvrsift", "at most three conditions");
      sifter::ConditionRow& row = rows[conditions++];
      if (arg == "--text") {
        row.itemData = sifter::kFullTextData;
        row.value = value;
      } else if (!ParseItem(value, row)) {
        return dvr::UsageError("dvrsift", "--item takes INDEX=VALUE, INDEX=VALUE~END or INDEX=~END");
      }
    } else {
      return dvr::UnknownArgument("dvrsift", arg);
    }
  }
  if (!from || !to) return dvr::UsageError("dvrsift", "text needs --from and --to");
  // kAllCameras is let through by name, so only a numbered camera has to lie in 0..31.
  if (camera != sifter::kAllCameras && (camera < 0 || camera >= 32))
    return dvr::UsageError("dvrsift", "camera 0..31 or all");

  search.start = start;
  search.end = end;
  // The argument of value_or is evaluated even when --device-type is given; the camera's own type
  // is then looked up and dropped.
  search.deviceType = deviceType.value_or(sifter::DeviceTypeOfCamera(camera, win::ProgramFolder()));
  recordkit::CRecordKitExt kit(search.deviceFolder);
  // Fills search.connection and search.query, so it has to run before StartTextSearch is handed
  // the search.
  if (!sifter::BuildQuery(kit, search.deviceType, camera, start, end, rows, search.connection, search.query)) {
    std::cerr << "dvrsift: Fail to make query (device type " << search.deviceType << ")\n";
    return 1;
  }
  sifter::CSearchEngine engine;
  if (engine.Init(352, 240) != 1) {
    std::cerr << "dvrsift: Error, open image database!\n";
    return 1;
  }
  std::mutex out;
  std::string reason;
  int state = 0;
  if (!engine.StartTextSearch(
          search,
          [&](int64_t offset, int, const sifter::tagSEARCH_FRAME_HEADER& h, const std::string& text) {
            std::lock_guard lock(out);
            PrintFrame("row", offset, h, text);
          },
          [&](int s) { state = s; }, &reason)) {
    std::cerr << "dvrsift: " << reason << "\n";
    return 1;
  }
  engine.WaitForEnd();
  // The search can start and still fail to open its recordset. That shows only in the last state
  // reported to the callback, which is why it is read after WaitForEnd.
  if (state == sifter::kStateNoRecordset) {
    std::cerr << "dvrsift: Error, open recordset!\n";
    return 1;
  }
  std::printf("end: %d rows\n", engine.hitCount());
  return KeepResults(engine, keep);
}

}  // namespace dvrsift
