#pragma once
// dvrclient's live-video commands: "live" (the main port's stream), "stream"
// (the live-stream port) and "snapshot" (one live picture). Frames are
// written one file a camera, as MPEG-4 streams that ffprobe and ffplay read
// ("-f m4v"); headers and statuses are printed one line each.

#include <optional>
#include <string>
#include <vector>

#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {

struct LiveOptions {
  int sizeMode = 0;
  int quality = 0;
  int frames = 10;       // frames to take from each camera asked for
  int livePort = 3007;   // the live-stream port
  int timeoutMs = 5000;  // for each message
  std::string out = "live";  // file names: OUT-camNN.m4v, OUT-snapshot-camNN.m4v
};

struct LiveCommand {
  std::string name;          // "live", "stream" or "snapshot"
  std::vector<int> cameras;  // from 0
  std::string code = "22";   // the snapshot's picture code
};

// What is wrong with the options, empty when nothing.
std::string CheckLiveOptions(const LiveOptions& options);
// True for the words this file's commands take.
bool IsLiveCommand(const std::string& word);
// The command at words[*i] with its arguments (moving *i past them); none,
// with the reason in `error`, when they are wrong.
std::optional<LiveCommand> ParseLiveCommand(const std::vector<std::string>& words, size_t* i,
                                            std::string& error);
// Runs it on the logged-in client: 0 done, 1 a camera was refused, 4 no
// reply, 5 no connection to the live-stream port.
int RunLiveCommand(DvrClient& client, const std::string& host, const LiveCommand& command,
                   const LiveOptions& options);

}  // namespace dvrclient
