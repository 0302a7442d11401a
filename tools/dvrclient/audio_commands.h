#pragma once
// dvrclient's sound on the audio port: "talk" sends a WAV file (16-bit PCM,
// mono) as PCM packets at its own pace, after the greeting; "listen" writes
// the packets the server sends for a while into a WAV file (the board's IMA
// ADPCM decoded). Both need the main-port login kept open meanwhile.

#include <optional>
#include <string>
#include <vector>

namespace dvrclient {

struct AudioCommand {
  std::string name;  // "talk" or "listen"
  std::string file;
  int seconds = 5;   // listen: how long
};

bool IsAudioCommand(const std::string& word);
std::optional<AudioCommand> ParseAudioCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error);
// 0 done, 1 a bad WAV file, 4 nothing heard, 5 no connection.
int RunAudioCommand(const std::string& host, int port, const AudioCommand& command);

// The 12-byte packet header: bits 16, the codec, channel 0, the payload's
// length as encoded, played and payload length.
std::string AudioHeader(int codec, int sampleRate, size_t payload);

}  // namespace dvrclient
