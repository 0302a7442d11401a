// bench_textsearch [rows] [--turns N]: a condition search of one camera's
// stored lines (one in a hundred matching, each hit's picture looked up and
// its message sent) against a plain statement that walks the same rows
// through the same database layer, reading every column. Both in one run,
// in a private system folder; the figure is search time / walk time
// (goal 3 or less).

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/timing.h"
#include "common/ado/ado_recordset.h"
#include "platform/recordkit/record_kit.h"
#include "platform/recordkit/text_table.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "remotegate/socket_base.h"
#include "remotegate/text_search.h"

namespace {

namespace fs = std::filesystem;

// One frame a second puts the last one at 10:08:19, inside the hour that SearchSeconds asks for.
constexpr int kFrames = 500;

// Where the store put one frame, as SaveImageToDB_POS reported it. Text rows carry these values so
// that a hit's picture can be looked up.
struct Place {
  std::string path;
  uint32_t position;
};

// Key frames of camera 0, one a second from 2024-03-10 10:00:00.
std::vector<Place> WriteFrames() {
  recstore::CMP4DB store;
  std::vector<Place> places;
  if (store.CheckDataBase() != 0 || store.OpenSaveDataBase() != 1) return places;
  std::vector<uint8_t> data(2000, 7);
  for (int k = 0; k < kFrames; ++k) {
    recstore::tagSAVEPARAM h{};
    h.time.wYear = 2024, h.time.wMonth = 3, h.time.wDay = 10, h.time.wHour = 10;
    h.time.wMinute = uint16_t(k / 60), h.time.wSecond = uint16_t(k % 60);
    h.camera = 0, h.keyFrame = 1, h.codec = 5, h.sizeCode = 7;
    h.dataLength = h.totalLength = uint32_t(data.size());
    char path[260] = {};
    uint32_t position = 0;
    // A failed save leaves the list short, which main detects by comparing its size with kFrames.
    if (store.SaveImageToDB_POS(&h, data.data(), path, &position, nullptr, nullptr) != 1) break;
    places.push_back({path, position});
  }
  store.CloseSaveDataBase();
  return places;
}

// Inserts all the rows in one transaction, so the database does not commit each row by itself. The
// rows are spread in order over the stored frames, and places must hold kFrames entries because k
// indexes it unchecked.
bool WriteLines(int rows, const std::vector<Place>& places) {
  db::Error error;
  auto text = db::OpenDatabase(recordkit::kDefaultConnection, error);
  if (!text || !recordkit::CreateTextTable(*text, error) || !text->Execute("BEGIN", {}, error))
    return false;
  for (int i = 0; i < rows; ++i) {
    const int k = i * kFrames / rows;
    // The line gets the same second as the frame it points to: k = 125 gives 10:02:05 for both.
    const recordkit::LineTime t{2024, 3, 0, 10, 10, k / 60, k % 60, 0};
    // Only the first text contains VOID, the word searched for. The default 100000 rows hold 1000
    // such lines.
    const std::string line = i % 100 == 0 ? "0001 VOID SALE TOTAL 12.50 EUR" : "0001 ITEM SALE 3.20 EUR";
    if (!recordkit::InsertTextRow(*text, {t, places[size_t(k)].path, places[size_t(k)].position, 0, line},
                                  error))
      return false;
  }
  return text->Execute("COMMIT", {}, error);
}

// Seconds of one search, reading its messages from the other end.
double SearchSeconds(const fs::path& dv, int& hits) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  rgate::CSocketBase session;
  session.AttachHandle(fds[0]);
  // The callback answers 5 whatever it is asked, the number in the name of the devtype5.ini file
  // that main writes into this folder.
  rgate::CTextSearch search(session, dv, [](int) { return 5; }, false);
  rgate::TextSearchRequest request;
  request.from = {2024, 3, 10, 10, 0, 0};
  request.to = {2024, 3, 10, 10, 59, 59};
  request.flags = 1;
  request.text = "void/";
  const auto start = bench::Clock::now();
  search.Start(rgate::TextSearchMode::DeviceEvent, request);
  hits = 0;
  std::string pending;
  char buffer[65536];
  // The socket is a byte stream, so one recv may bring part of a message or several. Bytes collect
  // in pending until a whole message is there: a 58-byte header, with the body's length as four
  // decimal characters at offset 14, then the body. A length of "0120" means waiting for 178
  // bytes.
  for (bool done = false; !done;) {
    const ssize_t n = ::recv(fds[1], buffer, sizeof buffer, 0);
    if (n <= 0) break;
    pending.append(buffer, size_t(n));
    while (pending.size() >= 58) {
      const size_t length = size_t(std::stoul(pending.substr(14, 4)));
      if (pending.size() < 58 + length) break;
      // Two zero bytes at offsets 11 and 12 mark the closing message; any other message counts as
      // a hit.
      if (pending[11] == 0 && pending[12] == 0) done = true; else ++hits;
      pending.erase(0, 58 + length);
    }
  }
  // The clock is read before Stop, so shutting the search down is not part of the figure.
  const double seconds = bench::Seconds(bench::Clock::now() - start);
  search.Stop();
  ::close(fds[1]);
  return seconds;
}

// Seconds of a plain walk of every row through the recordset.
double WalkSeconds(int& rows) {
  // Timing starts before the connection is opened, so opening it and running the statement belong
  // to the walk's cost.
  const auto start = bench::Clock::now();
  dvr::ado::CAdoConnection connection;
  db::Error error;
  dvr::ado::CAdoRecordset set;
  rows = 0;
  if (!connection.Open(recordkit::kDefaultConnection, error) ||
      !set.Open(&connection, "SELECT f_id, f_systime, f_savepath, f_savepos, f_cam, f_text FROM pos_text",
                db::Params{}))
    return -1;
  char text[512], path[260], time[32];
  for (; !set.IsEOF(); set.MoveNext()) {
    ++rows;
    (void)set.GetFieldInt("f_id");
    (void)set.GetFieldInt("f_savepos");
    (void)set.GetFieldInt("f_cam");
    set.GetFieldText("f_systime", time, sizeof time);
    set.GetFieldText("f_savepath", path, sizeof path);
    set.GetFieldText("f_text", text, sizeof text);
  }
  return bench::Seconds(bench::Clock::now() - start);
}

}  // namespace

// Builds the frames and text rows once, then runs a search and a walk in each turn, so both are
// timed over the same data.
int main(int argc, char** argv) {
  int rows = 100000, turns = 5;
  for (int i = 1; i < argc; ++i) {
    // A --turns without a value after it falls to the else branch, where it is refused as a row
    // count.
    if (std::strcmp(argv[i], "--turns") == 0 && i + 1 < argc)
      turns = bench::CountArgument("bench_textsearch", "--turns", argv[++i], 1, 100);
    else
      rows = bench::CountArgument("bench_textsearch", "rows", argv[i], 1, 100000000);
  }
  char folder[] = "/tmp/bench-textsearch-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("DVR_ROOT", folder, 1);
  // Has to come after DVR_ROOT is set and before the first path is asked for, so that no path
  // worked out for another root is used.
  win::ResetPathCache();
  fs::create_directories(win::DriveRoot('D'));
  const fs::path dv = fs::path(folder) / "DV";
  fs::create_directories(dv);
  // The temporary stream is destroyed at the end of this statement, so the file is written out and
  // closed before a search can read it.
  std::ofstream(dv / "devtype5.ini") << "[ITEM_SEARCH]\nLEN=1\nDATA1=Total,2\n";
  const std::vector<Place> places = WriteFrames();
  if (places.size() != size_t(kFrames) || !WriteLines(rows, places)) {
    std::fprintf(stderr, "bench_textsearch: the fixture could not be written\n");
    return 1;
  }
  std::vector<double> ratios;
  for (int turn = 0; turn < turns; ++turn) {
    int hits = 0, walked = 0;
    const double search = SearchSeconds(dv, hits);
    const double walk = WalkSeconds(walked);
    std::printf("turn %d: search %.3f s (%d hits), walk %.3f s (%d rows), ratio %.2f\n", turn + 1, search,
                hits, walk, walked, search / walk);
    // The ratio is taken within a turn, so a slowdown of the machine that lasts the whole turn
    // affects both of its parts. A search of 0.30 s against a walk of 0.15 s gives 2.00.
    ratios.push_back(search / walk);
  }
  bench::PrintSpread("search / walk", bench::SpreadOf(ratios));
  std::printf(" (goal 3 or less)\n");
  fs::remove_all(folder);
  return 0;
}
