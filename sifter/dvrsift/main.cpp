// dvrsift: the search program's motion and text searches from the command
// line, and the listing of a results file.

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
#include "sifter/dvrsift/command_io.h"
#include "sifter/dvrsift/text_command.h"
#include "sifter/search_engine.h"

namespace {

using dvrsift::ParseTime;
using dvrsift::PrintFrame;

// The defaults and limits quoted here are set elsewhere: the 352x240 pane and the 0..100 checks
// are in Search, the limit of three conditions in the text command. Change them together.
constexpr dvr::ProgramHelp kHelp{
    .name = "dvrsift",
    .usage =
        "usage: dvrsift search --camera N --from \"YYYY-MM-DD HH:MM[:SS]\" --to \"...\"\n"
        "                      [--area L,T,R,B]... [--pane WxH] [--sensitivity S] [--rate R]\n"
        "                      [--skip N] [--keep FILE]\n"
        "       dvrsift text --camera N|all --from \"YYYY-MM-DD HH:MM[:SS]\" --to \"...\"\n"
        "                    [--text WORDS] [--item INDEX=VALUE[~END]]... [--device-type T]\n"
        "                    [--devices DIR] [--keep FILE]\n"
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
        "text    finds the point-of-sale and access-control rows of the text database\n"
        "        for camera N (or every camera) between the two local times that meet up\n"
        "        to three conditions: --text, the words anywhere in the row; --item, the\n"
        "        value of the device type's item INDEX (from 0; ~END: a range, either end\n"
        "        may be left out). The device type is the camera's capture device's (for\n"
        "        all cameras devmap.ini's) unless given; its items come from\n"
        "        DIR/devtype<T>.ini (DIR: DV beside the programs by default). Prints a\n"
        "        line per row shown with its picture and one at the end.\n"
        "list    prints the records of a results file kept with --keep.\n",
    .exitCodes = "0 done, 1 the search could not run or the file does not read, 2 bad usage.\n"};

// Walks the file record by record. Read takes an offset but does not give the next one, so the
// loop works it out from the parts of the record just read. A damaged record stops the listing
// with exit code 1, after the lines of the earlier records are already printed.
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
    // A frame with keyFlag 2 or listFlag 0 is labelled "decode"; one with any other keyFlag and a
    // non-zero listFlag is "record".
    const char* what = record->head.frame.keyFlag == 2 || record->head.frame.listFlag == 0 ? "decode" : "record";
    PrintFrame(what, offset, record->head.frame, record->extras.empty() ? std::string() : record->extras.front());
    // Every stored part must be counted, or the next Read would start inside this record. With
    // 1000 data bytes, one extra of 10 characters and no text header, the offset moves by the
    // record header plus 1000 + 4 + 10 = 1014.
    offset += sizeof(sifter::tagRESULT_RECORD) + record->data.size();
    for (const std::string& extra : record->extras) offset += 4 + extra.size();
    if (record->textHeader) offset += sizeof(recstore::tagTEXT_HEADER) + record->text.size();
  }
  return 0;
}

// Collects all options first, checks them together, and only then opens the engine, so bad usage
// never touches the image database and the order of options does not matter.
int Search(int argc, char** argv) {
  sifter::MotionSearch search;
  int paneWidth = 352, paneHeight = 240;
  bool from = false, to = false;
  std::string keep;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Options come in pairs, and the value is checked for before the name is looked at. A last
    // argument standing alone is therefore reported as lacking a value, even when its name is
    // unknown.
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
      // Each --area adds a rectangle; with none the list stays empty, which stands for the whole
      // picture.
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
  // The pane size goes to the engine because the area rectangles are measured in that pane's
  // co-ordinates, not in the frame's own pixels.
  if (engine.Init(paneWidth, paneHeight) != 1) {
    std::cerr << "dvrsift: Error, open image database!\n";
    return 1;
  }
  // PrintFrame writes a line with several printf calls; the lock keeps the lines of two
  // overlapping callbacks from mixing.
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
  // The callback refers to locals of this function, so the search has to be over before it
  // returns. The state and hit count printed next are the final ones for the same reason.
  engine.WaitForEnd();
  std::printf("end: state %d, %d hits\n", engine.status(), engine.hitCount());
  // The copy comes last, when the results are complete, and its outcome becomes the exit code.
  return dvrsift::KeepResults(engine, keep);
}

}  // namespace

int main(int argc, char** argv) {
  // Set ahead of every command, so that it is in force before any of them opens a file.
  win::UsePrivateFileMode();
  if (argc >= 2 && dvr::IsHelpArgument(argv[1])) return dvr::PrintHelp(kHelp);
  if (argc < 2) return dvr::UsageError("dvrsift", "search, text or list");
  const std::string_view command = argv[1];
  // The list command is matched only with exactly one file name; search and text check their own
  // arguments.
  if (command == "list" && argc == 3) return List(argv[2]);
  if (command == "search") return Search(argc, argv);
  if (command == "text") return dvrsift::TextSearchCommand(argc, argv);
  return dvr::UnknownArgument("dvrsift", command);
}
