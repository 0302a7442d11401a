#pragma once
// dvrclient's sound on the audio port: "talk" sends a WAV file (16-bit PCM,
// mono) as PCM packets at its own pace, after the greeting; "listen" writes
// the packets the server sends for a while into a WAV file (the board's IMA
// ADPCM decoded). Both need the main-port login kept open meanwhile.
// "audio-mode CAM L|S|D|N" asks the recorder on the main port ("GA") to
// listen on, speak to, do both with, or leave camera CAM's sound.

#include <optional>
#include <string>
#include <vector>

#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {

struct AudioCommand {
  std::string name;  // "talk", "listen" or "audio-mode"
  std::string file;
  int seconds = 5;   // listen: how long
  int camera = 0;    // audio-mode
  char mode = 'N';   // audio-mode: L, S, D or N
};

bool IsAudioCommand(const std::string& word);
std::optional<AudioCommand> ParseAudioCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error);
// 0 done, 1 a bad WAV file, 4 nothing heard, 5 no connection.
int RunAudioCommand(const std::string& host, int port, const AudioCommand& command);
// "audio-mode" on the logged-in main-port client: 0 sent, 4 not sent.
int RunAudioMode(DvrClient& client, const AudioCommand& command);

// The 12-byte packet header: bits 16, the codec, channel 0, the payload's
// length as encoded, played and payload length.
std::string AudioHeader(int codec, int sampleRate, size_t payload);

}  // namespace dvrclient
