#pragma once
// dvrclient's commands on the recordings: the calendar maps, frame steps,
// playback, download and motion search. Each is parsed (and checked) before
// the client connects, then run on the logged-in connection.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dvrclient {

class DvrClient;

struct RecordedCommand {
  std::string name;  // calendar, step, play, download, msearch, items, textsearch, itemsearch, jump
  int year = 0, month = 0, day = 0;
  int hour = -1, minute = 0, second = 0;
  int toHour = 0, toMinute = 0, toSecond = 0;
  int camera = -1;
  int count = 0, back = 0;
  int form = 1;
  int sensitivity = 80;
  std::vector<std::array<uint8_t, 4>> zones;
  std::string path;
  // The text searches and jumps.
  int ms = -1;  // jump: the millisecond of a motion hit, or -1
  std::string text;
  int switches = 1;    // textsearch: the conditions switched on (bits 0 to 4)
  int amountMode = 0;  // textsearch: 1 at most, 2 between, 3 at least
};

// The usage lines of the commands, for the program's help.
#define DVRCLIENT_RECORDED_USAGE                                                       \
  "  calendar DATE [HOUR CAM]\n"                                                       \
  "                the month map, the day map (a line an hour: the 32 cameras'\n"      \
  "                recording causes, ff nothing) and, with HOUR and CAM, the minute\n" \
  "                map of that hour (DATE is YYYY-MM-DD)\n"                            \
  "  step DATE HH:MM CAM N [BACK] [FILE]\n"                                            \
  "                positions camera CAM at the minute, steps N frames forward and\n"   \
  "                BACK frames back, a line a frame (key 2: a restart at a key\n"      \
  "                frame), the frames added to FILE\n"                                 \
  "  play DATE HH:MM:SS CAM N [FILE]\n"                                                \
  "                N steps of remote playback from the time, video frames to FILE\n"   \
  "  download DATE FORM FOLDER [CAM]\n"                                                \
  "                copies the day into FOLDER: form 1 the frames (of camera CAM, or\n" \
  "                of all) as camNN.m4v, form 2 the volume files and day indexes\n"    \
  "  msearch DATE HH:MM:SS HH:MM:SS CAM [SENS [T,L,R,B]...]\n"                         \
  "                motion search of camera CAM between the two times, a line a hit\n"  \
  "                (sensitivity 0 to 100, default 80; up to 7 zones in the client\n"   \
  "                grid of 266 x 354, rows from the bottom; none: the whole picture)\n"  \
  "  items [CAM]   the device's event types, or the search items of camera CAM's\n"      \
  "                device (a digit, the name and a comma each; X, no device)\n"         \
  "  textsearch DATE HH:MM:SS HH:MM:SS CAM TEXT [SWITCHES [MODE]] [FILE]\n"            \
  "                the point-of-sale lines of camera CAM between the times, a line a\n" \
  "                hit: TEXT holds the conditions, each ended by / (term/kinds/\n"       \
  "                transaction/low,high/employee/), SWITCHES which count (bits 0 to 4,\n"\
  "                default 1), MODE the amount test (1 at most, 2 between, 3 at least);\n"\
  "                each hit's pictures (key frame, frame) added to FILE\n"               \
  "  itemsearch DATE HH:MM:SS HH:MM:SS CAM TEXT [FILE]\n"                              \
  "                the same by search items: TEXT is \"1 words/\" or \"2 ITEM,LOW,HIGH/\"\n"\
  "                entries (at most 4)\n"                                                \
  "  jump DATE HH:MM:SS[.mmm] CAM [FILE]\n"                                             \
  "                the frame of camera CAM at the time (after its key frame when it\n"   \
  "                is none), to the millisecond as a motion hit with .mmm, into FILE\n"

bool IsRecordedCommand(const std::string& word);
// The command at words[i] with its arguments; i moves past them. None, with
// the reason in `error`, when they are not right.
std::optional<RecordedCommand> ParseRecordedCommand(const std::vector<std::string>& words,
                                                    size_t& i, std::string& error);
// 0 done, 1 the server refused or has nothing there, 4 no reply.
int RunRecordedCommand(DvrClient& client, const RecordedCommand& command);

// The parts of the commands, each in a file of its own.
int RunCalendar(DvrClient& client, const RecordedCommand& command);
int RunStep(DvrClient& client, const RecordedCommand& command);
int RunPlay(DvrClient& client, const RecordedCommand& command);
int RunDownload(DvrClient& client, const RecordedCommand& command);
int RunMotionSearch(DvrClient& client, const RecordedCommand& command);
int RunItems(DvrClient& client, const RecordedCommand& command);
int RunTextSearch(DvrClient& client, const RecordedCommand& command);
int RunJump(DvrClient& client, const RecordedCommand& command);

}  // namespace dvrclient
