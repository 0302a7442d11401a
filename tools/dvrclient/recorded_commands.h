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
  std::string name;  // calendar, step, play, download, msearch
  int year = 0, month = 0, day = 0;
  int hour = -1, minute = 0, second = 0;
  int toHour = 0, toMinute = 0, toSecond = 0;
  int camera = -1;
  int count = 0, back = 0;
  int form = 1;
  int sensitivity = 80;
  std::vector<std::array<uint8_t, 4>> zones;
  std::string path;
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
  "                grid of 266 x 354, rows from the bottom; none: the whole picture)\n"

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

}  // namespace dvrclient
