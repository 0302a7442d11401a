/*
 * Carries sound between WAV files and the audio port, and asks for a camera's audio mode over the
 * main port. The parsers turn command words into an AudioCommand, moving the caller's index onto
 * the last word they use. RunAudioCommand opens a connection of its own and hands it to Talk or
 * Listen, while RunAudioMode uses the client it is given. Talk cuts a WAV file into packets headed
 * by AudioHeader; Listen reads packets with the same 12-byte layout and gathers their sound in one
 * Wave. On both ways samples are held as raw 16-bit bytes, so a byte count is twice the sample
 * count.
 */
#include "tools/dvrclient/audio_commands.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <thread>

#include "platform/audio/ima_adpcm.h"
#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {
namespace {

constexpr int kCodecPcm = 0;
constexpr int kCodecBoard = 6;
constexpr int kCodecIma = 7;
// Must stay even, or a 16-bit sample would be split between two packets.
constexpr size_t kPayloadBytes = 1000;  // 62.5 ms at 8 kHz
constexpr size_t kMaxPayload = 4987;

// Copies the bytes instead of casting the pointer, as a field may lie at an unaligned offset. The
// value comes out in the host's byte order, so the little-endian WAV and packet fields need a
// little-endian host. The caller must make sure that the bytes are there.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

void PutU16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

struct Wave {
  int rate = 8000;
  std::string samples;  // 16-bit little-endian, mono
};

// 16-bit PCM mono only.
std::optional<Wave> ReadWave(const std::string& path, std::string& error) {
  // A file that cannot be opened reads as empty and is refused below as no WAV file.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) {
    error = path + " is no WAV file";
    return std::nullopt;
  }
  Wave wave;
  bool format = false;
  // Walks the chunks after the 12-byte RIFF header; unknown ones are skipped, and the format may
  // come before or after the data.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = U32(bytes, at + 4);
    // A chunk that claims more bytes than the file has ends the walk; what was found before it
    // still counts.
    if (at + 8 + size > bytes.size()) break;
    if (id == "fmt " && size >= 16) {
      // The format chunk's body starts at at + 8: the format tag is at 0, the channel count at 2,
      // the rate at 4 and the bits per sample at 14. The size test above keeps these reads inside
      // the chunk.
      if (U16(bytes, at + 8) != 1 || U16(bytes, at + 10) != 1 || U16(bytes, at + 22) != 16) {
        error = path + ": only 16-bit PCM mono is sent";
        return std::nullopt;
      }
      wave.rate = static_cast<int>(U32(bytes, at + 12));
      format = true;
    } else if (id == "data") {
      wave.samples = bytes.substr(at + 8, size);
    }
    // Chunks are padded to an even length, which their size leaves out: a size of 5 moves on by 8
    // + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!format || wave.samples.empty()) {
    error = path + ": no format or no samples";
    return std::nullopt;
  }
  return wave;
}

bool WriteWave(const std::string& path, const Wave& wave) {
  std::string out = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header make 36. With 1000 bytes of samples it is 1036.
  PutU32(out, static_cast<uint32_t>(36 + wave.samples.size()));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, 1);
  PutU32(out, static_cast<uint32_t>(wave.rate));
  // Bytes per second, at 2 bytes a sample: 16000 for a rate of 8000.
  PutU32(out, static_cast<uint32_t>(wave.rate * 2));
  PutU16(out, 2);
  PutU16(out, 16);
  out += "data";
  PutU32(out, static_cast<uint32_t>(wave.samples.size()));
  out += wave.samples;
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

int Talk(DvrClient& audio, const AudioCommand& command) {
  std::string error;
  const auto wave = ReadWave(command.file, error);
  if (!wave) {
    std::cerr << "dvrclient: " << error << "\n";
    return 1;
  }
  // The greeting in two pieces, as slow clients send it.
  if (!audio.Send("NT1")) return 5;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!audio.Send("2345")) return 5;
  size_t packets = 0;
  // Each packet's wait is reckoned from this one start, so time spent sending does not add up. Two
  // bytes a sample make bytes * 500000 / rate microseconds: 1000 bytes at 8000 Hz end at 62500.
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < wave->samples.size(); at += kPayloadBytes) {
    const std::string payload = wave->samples.substr(at, kPayloadBytes);
    if (!audio.Send(AudioHeader(kCodecPcm, wave->rate, payload.size()) + payload)) return 5;
    ++packets;
    // At the sound's own pace.
    std::this_thread::sleep_until(start + std::chrono::microseconds(
                                              (at + payload.size()) * 500000 / wave->rate));
  }
  std::cout << "talk: " << packets << " packets, " << wave->samples.size() / 2 << " samples\n";
  return 0;
}

int Listen(DvrClient& audio, const AudioCommand& command) {
  if (!audio.Send("NT12345")) return 5;
  Wave wave;
  size_t packets = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(command.seconds);
  // The time is checked between packets, so a read under way at the deadline is still finished.
  while (std::chrono::steady_clock::now() < until) {
    const auto header = audio.Read(12);
    if (!header) continue;  // nothing within the wait
    const size_t payload = U16(*header, 8);
    const auto bytes = payload ? audio.Read(payload) : std::optional<std::string>("");
    // Without its payload the packet cannot be used and the start of the next header is unknown,
    // so listening stops and what was gathered is still written.
    if (!bytes) break;
    const int codec = static_cast<uint8_t>((*header)[1]);
    wave.rate = U16(*header, 6) ? U16(*header, 6) : 8000;
    if (codec == kCodecPcm) {
      wave.samples += *bytes;
    } else if (codec == kCodecBoard || codec == kCodecIma) {
      const auto* blocks = reinterpret_cast<const uint8_t*>(bytes->data());
      // The buffer is sized from the payload beforehand; the decoder's return value then tells how
      // many samples to keep, and 0 or less adds none.
      std::vector<int16_t> samples(audio::ImaSampleCount(bytes->size()));
      const long n = audio::DecodeImaBlocks({blocks, bytes->size()}, samples);
      if (n > 0) wave.samples.append(reinterpret_cast<const char*>(samples.data()),
                                     static_cast<size_t>(n) * 2);
    }
    ++packets;
  }
  if (!WriteWave(command.file, wave)) {
    std::cerr << "dvrclient: cannot write " << command.file << "\n";
    return 1;
  }
  std::cout << "listen: " << packets << " packets, " << wave.samples.size() / 2
            << " samples into " << command.file << "\n";
  // The file is written even if no packet came; the status 4 then tells that it holds no sound.
  return packets ? 0 : 4;
}

}  // namespace

// Listen reads the codec at byte 1, the rate at 6 and the payload length at 8, so the order here
// must match. The length is also put at 4 and 10, as PCM has the same size encoded and played.
std::string AudioHeader(int codec, int sampleRate, size_t payload) {
  std::string h;
  h.push_back(16);
  h.push_back(static_cast<char>(codec));
  PutU16(h, 0);
  PutU16(h, static_cast<uint16_t>(payload));
  PutU16(h, static_cast<uint16_t>(sampleRate));
  PutU16(h, static_cast<uint16_t>(payload));
  PutU16(h, static_cast<uint16_t>(payload));
  return h;
}

bool IsAudioCommand(const std::string& word) {
  return word == "talk" || word == "listen" || word == "audio-mode";
}

static std::optional<AudioCommand> ParseAudioMode(const std::vector<std::string>& words, size_t* i,
                                                  std::string& error) {
  AudioCommand command;
  command.name = words[*i];
  // Two digits at most keep atoi in range; 32 to 99 get through here and are refused after the
  // conversion.
  const bool hasCamera = *i + 1 < words.size() && !words[*i + 1].empty() &&
                         words[*i + 1].size() <= 2 &&
                         words[*i + 1].find_first_not_of("0123456789") == std::string::npos;
  if (!hasCamera || *i + 2 >= words.size() || words[*i + 2].size() != 1 ||
      std::string_view("LSDN").find(words[*i + 2][0]) == std::string_view::npos) {
    error = "audio-mode needs a camera (0 to 31) and L, S, D or N";
    return std::nullopt;
  }
  command.camera = std::atoi(words[++*i].c_str());
  command.mode = words[++*i][0];
  if (command.camera > 31) {
    error = "audio-mode needs a camera (0 to 31) and L, S, D or N";
    return std::nullopt;
  }
  return command;
}

int RunAudioMode(DvrClient& client, const AudioCommand& command) {
  char request[8];
  // Camera 3 with mode L gives "GA03L": 5 characters and the terminator fit the 8 bytes as long as
  // the camera has at most two digits.
  std::snprintf(request, sizeof request, "GA%02d%c", command.camera, command.mode);
  if (!client.Send(request)) {
    std::cerr << "dvrclient: " << client.error() << "\n";
    return 4;
  }
  std::cout << "audio-mode: camera " << command.camera << " " << command.mode << "\n";
  return 0;
}

std::optional<AudioCommand> ParseAudioCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error) {
  if (words[*i] == "audio-mode") return ParseAudioMode(words, i, error);
  AudioCommand command;
  command.name = words[*i];
  if (*i + 1 >= words.size()) {
    error = command.name + " needs a WAV file";
    return std::nullopt;
  }
  command.file = words[++*i];
  // The seconds are optional: "listen a.wav 30" uses the 30, while a next word that is not all
  // digits, or is longer than 4, is left for the caller and the default of 5 stands.
  if (command.name == "listen" && *i + 1 < words.size() &&
      words[*i + 1].find_first_not_of("0123456789") == std::string::npos &&
      words[*i + 1].size() <= 4) {
    command.seconds = std::atoi(words[++*i].c_str());
    if (command.seconds < 1) {
      error = "listen takes 1 second or more";
      return std::nullopt;
    }
  }
  static_assert(kPayloadBytes <= kMaxPayload);
  return command;
}

// Whatever is not "talk" is run as listening, so "audio-mode" must go to RunAudioMode instead.
int RunAudioCommand(const std::string& host, int port, const AudioCommand& command) {
  DvrClient audio(1000);
  if (!audio.Connect(host, port)) {
    std::cerr << "dvrclient: audio port: " << audio.error() << "\n";
    return 5;
  }
  return command.name == "talk" ? Talk(audio, command) : Listen(audio, command);
}

}  // namespace dvrclient
