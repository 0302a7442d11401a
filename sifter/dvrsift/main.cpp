// dvrsift: the search program's motion search from the command line, and
// the listing of a results file.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_help.h"
#include "platform/win/private_files.h"
#include "sifter/search_engine.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "dvrsift",
    .usage =
        "usage: dvrsift search --camera N --from \"YYYY-MM-DD HH:MM[:SS]\" --to \"...\"\n"
        "                      [--area L,T,R,B]... [--pane WxH] [--sensitivity S] [--rate R]\n"
        "                      [--skip N] [--keep FILE]\n"
        "       dvrsift list FILE\n"
        "\n"
        "search  finds the frames of camera N (from 0) between the two local times in\n"
        "        which something moved inside the areas (rectangles in the co-ordinates\n"
        "        of a pane of WxH, 352x240 by default; none: the whole picture), with\n"
        "        Sensitivity and Rate 0..100 (80 each by default: a hit needs more than\n"
        "        40 blocks of 4x4 pixels whose mean grey moved by more than 20) and N\n"
        "        frames skipped between two (never past a key frame; MOTIONSIFTSKIP of\n"
        "        halvane.dat by default). Prints a line per hit and one at the end;\n"
        "        --keep copies the results file to FILE.\n"
        "list    prints the records of a results file kept with --keep.\n",
    .exitCodes = "0 done, 1 the search could not run or the file does not read, 2 bad usage.\n"};

bool ParseTime(std::string_view text, recstore::SYSTEMTIME& t) {
  int y, mo, d, h, mi, s = 0;
  const std::string copy(text);
  const int n = std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (n < 5) return false;
  t = win::MakeSystemTime(y, mo, d, h, mi, s);
  return true;
}

void PrintFrame(const char* what, int64_t offset, const sifter::tagSEARCH_FRAME_HEADER& h) {
  const recstore::SYSTEMTIME& t = h.time;
  std::printf("%s %04d-%02d-%02d %02d:%02d:%02d.%03d camera %d key %d offset %lld\n", what,
              t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, h.camera,
              h.keyFlag, static_cast<long long>(offset));
}

int List(const char* path) {
  sifter::CResultsFile file;
  if (!file.Open(path)) {
    std::cerr << "dvrsift: " << path << " cannot be opened\n";
    return 1;
  }
  int64_t offset = 0;
  while (offset < file.size()) {
    const std::optional<sifter::ResultRecord> record = file.Read(offset);
    if (!record) {
      std::cerr << "dvrsift: no whole record at offset " << offset << "\n";
      return 1;
    }
    PrintFrame(record->head.frame.keyFlag == 2 ? "decode" : "record", offset, record->head.frame);
    offset += sizeof(sifter::tagRESULT_RECORD) + record->data.size();
    for (const std::string& extra : record->extras) offset += 4 + extra.size();
    if (record->textHeader) offset += sizeof(recstore::tagTEXT_HEADER) + record->text.size();
  }
  return 0;
}

int Search(int argc, char** argv) {
  sifter::MotionSearch search;
  int paneWidth = 352, paneHeight = 240;
  bool from = false, to = false;
  std::string keep;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return dvr::UsageError("dvrsift", std::string(arg) + " needs a value");
    const char* value = argv[++i];
    if (arg == "--camera") search.camera = std::atoi(value);
    else if (arg == "--from") from = ParseTime(value, search.start);
    else if (arg == "--to") to = ParseTime(value, search.end);
    else if (arg == "--sensitivity") search.sensitivity = std::atoi(value);
    else if (arg == "--rate") search.rate = std::atoi(value);
    else if (arg == "--skip") search.skip = std::atoi(value);
    else if (arg == "--keep") keep = value;
    else if (arg == "--pane") {
      if (std::sscanf(value, "%dx%d", &paneWidth, &paneHeight) != 2 || paneWidth < 1 || paneHeight < 1)
        return dvr::UsageError("dvrsift", "--pane takes WxH");
    } else if (arg == "--area") {
      sifter::PaneRect r;
      if (std::sscanf(value, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4)
        return dvr::UsageError("dvrsift", "--area takes L,T,R,B");
      search.areas.push_back(r);
    } else {
      return dvr::UnknownArgument("dvrsift", arg);
    }
  }
  if (!from || !to) return dvr::UsageError("dvrsift", "search needs --from and --to");
  if (search.camera < 0 || search.camera >= 32 || search.sensitivity < 0 ||
      search.sensitivity > 100 || search.rate < 0 || search.rate > 100)
    return dvr::UsageError("dvrsift", "camera 0..31, sensitivity and rate 0..100");

  sifter::CSearchEngine engine;
  if (engine.Init(paneWidth, paneHeight) != 1) {
    std::cerr << "dvrsift: Error, open image database!\n";
    return 1;
  }
  std::mutex out;
  std::string reason;
  if (!engine.StartMotionSearch(
          search,
          [&](int64_t offset, int, const sifter::tagSEARCH_FRAME_HEADER& h) {
            std::lock_guard lock(out);
            PrintFrame("hit", offset, h);
          },
          {}, &reason)) {
    std::cerr << "dvrsift: " << reason << "\n";
    return 1;
  }
  engine.WaitForEnd();
  std::printf("end: state %d, %d hits\n", engine.status(), engine.hitCount());
  if (!keep.empty()) {
    std::error_code ec;
    std::filesystem::copy_file(engine.results().path(), keep,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << "dvrsift: " << keep << ": " << ec.message() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  if (argc >= 2 && dvr::IsHelpArgument(argv[1])) return dvr::PrintHelp(kHelp);
  if (argc < 2) return dvr::UsageError("dvrsift", "search or list");
  const std::string_view command = argv[1];
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "search") return Search(argc, argv);
  return dvr::UnknownArgument("dvrsift", command);
}
