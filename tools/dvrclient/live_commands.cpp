/*
 * Asks for live video and stores it in files. "live" sends its request on the logged-in
 * connection, "stream" fetches a session key there and presents it on a second connection, and
 * both hand the connection to Receive, which sorts the mixed messages by camera. "snapshot" is a
 * single request and reply handled by Snapshot. The functions return the process's exit codes, and
 * ReadMessage is the one place where the stream is split into messages.
 */
#include "tools/dvrclient/live_commands.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "common/records/live_records.h"

namespace dvrclient {
namespace {

// Also the highest bit that Request can set in its 32-bit mask.
constexpr int kMaxCamera = 31;
constexpr int kRefused = 1;
constexpr int kNoReply = 4;
constexpr int kNoConnection = 5;

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// "1,3" gives 1 and 3. An empty item as in "1,,3", three digits as in "007" or a camera above 31
// spoils the whole list. Duplicates are kept; the mask in Request and the map in Receive merge
// them.
std::optional<std::vector<int>> ParseCameras(const std::string& text) {
  std::vector<int> cameras;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    if (item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const int camera = std::stoi(item);
    if (camera > kMaxCamera) return std::nullopt;
    cameras.push_back(camera);
  }
  // An empty text yields no items at all, so it is caught here and not in the loop.
  if (cameras.empty()) return std::nullopt;
  return cameras;
}

bool IsPictureCode(const std::string& word) {
  return word == "SS" || word == "11" || word == "22" || word == "33" || word == "44";
}

struct Message {
  std::string status;  // the 10 bytes of a status, else empty
  rgate::tagLIVE_FRAME_HEADER header{};
  std::string data;
};

// The two-byte code decides how much follows: 8 bytes for a status, or the rest of the header and
// then its data. None means a time-out, a closed connection or an unknown code; after that the
// position in the stream is unknown, so the caller must stop reading.
std::optional<Message> ReadMessage(DvrClient& client) {
  auto code = client.Read(2);
  if (!code) return std::nullopt;
  Message message;
  if (*code == "XX") {
    auto rest = client.Read(8);
    if (!rest) return std::nullopt;
    message.status = *code + *rest;
    return message;
  }
  if (*code != "IR") return std::nullopt;  // not a live message: the stream is lost
  // The header structure begins with the code, which has been read already. So two bytes fewer are
  // read, and the code is put back in front before the copy.
  auto rest = client.Read(sizeof message.header - 2);
  if (!rest) return std::nullopt;
  const std::string bytes = *code + *rest;
  std::memcpy(&message.header, bytes.data(), sizeof message.header);
  if (message.header.total > 0) {
    auto data = client.Read(message.header.total);
    if (!data) return std::nullopt;
    message.data = *data;
  }
  return message;
}

std::string TimeText(const uint16_t (&t)[8]) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t[0], t[1], t[3], t[4], t[5],
                t[6]);
  return text;
}

// Prints the messages and writes each camera's frames, from the first frame
// of its stream on, until every camera asked for gave `frames` frames or
// none of them gave one within the client's time-out.
int Receive(DvrClient& client, const LiveCommand& command, const LiveOptions& options) {
  // Frames still to come from each camera asked for; a camera named twice has one entry.
  std::map<int, int> wanted;
  for (int camera : command.cameras) wanted[camera] = options.frames;
  std::map<int, std::unique_ptr<std::ofstream>> files;
  std::map<int, int> written;
  int frames = 0;
  auto done = [&] {
    for (const auto& [camera, left] : wanted)
      if (left > 0) return false;
    return true;
  };
  // Statuses alone do not keep the command waiting: it ends when no frame
  // of a camera asked for came within the time-out.
  const auto patience = std::chrono::milliseconds(options.timeoutMs);
  auto lastFrame = std::chrono::steady_clock::now();
  while (!done() && std::chrono::steady_clock::now() - lastFrame < patience) {
    std::optional<Message> message = ReadMessage(client);
    // A failed read ends the loop but not the command: files written so far are still reported,
    // and the result depends on whether a frame came at all.
    if (!message) break;
    if (!message->status.empty()) {
      // In the ten bytes of a status the camera's digits are at 2 and the code at 6.
      std::cout << "status: camera=" << message->status.substr(2, 2)
                << " code=" << message->status.substr(6, 4) << "\n";
      continue;
    }
    const auto& h = message->header;
    const int camera = h.channel;
    std::cout << "frame: camera=" << TwoDigits(camera) << " type=" << h.frameType
              << " kind=" << h.kind << " size=" << h.width << "x" << h.height
              << " continuation=" << int(h.continuation) << " length=" << h.length
              << " time=" << TimeText(h.time) << "\n";
    ++frames;
    auto& file = files[camera];
    // Until a frame with continuation 0 comes, the camera's frames are printed but not stored, so
    // that a file does not begin in the middle of a stream.
    if (!file && h.continuation == 0) {
      const std::string path = options.out + "-cam" + TwoDigits(camera) + ".m4v";
      file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
      std::cout << "file: camera=" << TwoDigits(camera) << " path=" << path << "\n";
    }
    if (file) {
      // The smaller of the two sizes is written: data beyond the frame's length is left out, and a
      // length larger than the data received does not read past its end.
      file->write(message->data.data(), std::min<std::streamsize>(h.length, message->data.size()));
      ++written[camera];
    }
    // Just the frames still wanted renew the wait. If camera 1 has given all its frames and goes
    // on sending while camera 3 is silent, the command still ends after the time-out.
    if (wanted.count(camera) && file && wanted[camera] > 0) {
      --wanted[camera];
      lastFrame = std::chrono::steady_clock::now();
    }
  }
  for (const auto& [camera, count] : written)
    std::cout << "written: camera=" << TwoDigits(camera) << " frames=" << count << "\n";
  // Counts every frame header received, stored or not, so a stream that never reached its first
  // frame still ends with 0 here.
  if (frames == 0) {
    std::cerr << "dvrclient: no live frame came: " << client.error() << "\n";
    return kNoReply;
  }
  return 0;
}

// The cameras become bits: 1 and 3 give 2 + 8 = 10. The structure starts zeroed, so fields not set
// here go out as 0, and its bytes are sent as they lie in memory. The key is 0 on the main port.
std::string Request(const LiveCommand& command, const LiveOptions& options, uint32_t key) {
  rgate::tagLIVE_REQUEST request{};
  request.sessionKey = key;
  for (int camera : command.cameras) request.channelMask |= 1u << camera;
  request.quality = static_cast<uint8_t>(options.quality);
  request.sizeMode = static_cast<uint8_t>(options.sizeMode);
  return "IR" + std::string(reinterpret_cast<const char*>(&request), sizeof request);
}

int Snapshot(DvrClient& client, const LiveCommand& command, const LiveOptions& options) {
  const int camera = command.cameras.front();
  if (!client.Send("DB" + TwoDigits(camera) + command.code)) return kNoReply;
  auto code = client.Read(2);
  if (!code) {
    std::cerr << "dvrclient: " << client.error() << "\n";
    return kNoReply;
  }
  // A refusal comes in place of the picture. The status code is at 4 here, not at 6 as in Receive,
  // because the two letters are no longer part of the text.
  if (*code == "XX") {
    auto rest = client.Read(8);
    if (!rest) return kNoReply;
    std::cout << "snapshot: camera=" << TwoDigits(camera) << " refused=" << rest->substr(4, 4) << "\n";
    return kRefused;
  }
  auto params = client.Read(30);
  if (*code != "DB" || !params) return kNoReply;
  // The parameters give the picture's size as eight digits at 18; exactly that many bytes follow
  // them.
  const size_t length = std::strtoul(params->substr(18, 8).c_str(), nullptr, 10);
  auto picture = client.Read(length);
  if (!picture) return kNoReply;
  const std::string path = options.out + "-snapshot-cam" + TwoDigits(camera) + ".m4v";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << *picture;
  std::cout << "snapshot: camera=" << TwoDigits(camera) << " type=" << (*params)[27]
            << " resolution=" << (*params)[28] << " length=" << length << " file=" << path << "\n";
  return 0;
}

}  // namespace

std::string CheckLiveOptions(const LiveOptions& options) {
  if (options.sizeMode > 6) return "--size takes 0 to 6";
  // 0 passes because it is the default, which leaves the quality as recorded; 1 to 9 are refused.
  if (options.quality != 0 && (options.quality < 10 || options.quality > 99))
    return "--quality takes 10 to 99";
  if (options.frames < 1) return "--frames takes 1 or more";
  if (options.livePort <= 0 || options.livePort > 65535) return "--live-port takes 1 to 65535";
  return "";
}

bool IsLiveCommand(const std::string& word) {
  return word == "live" || word == "stream" || word == "snapshot";
}

std::optional<LiveCommand> ParseLiveCommand(const std::vector<std::string>& words, size_t* i,
                                            std::string& error) {
  LiveCommand command;
  command.name = words[*i];
  if (*i + 1 >= words.size()) {
    error = command.name + " needs the cameras (from 0, e.g. 1,3)";
    return std::nullopt;
  }
  // *i now stands on the camera word, which the error text below quotes.
  auto cameras = ParseCameras(words[++*i]);
  if (!cameras || (command.name == "snapshot" && cameras->size() != 1)) {
    error = command.name + ": '" + words[*i] + "' is not " +
            (command.name == "snapshot" ? "a camera" : "a list of cameras") + " (0 to 31)";
    return std::nullopt;
  }
  command.cameras = *cameras;
  // The code is optional. A next word that is not one of the five codes stays where it is, to be
  // read as the next command.
  if (command.name == "snapshot" && *i + 1 < words.size() && IsPictureCode(words[*i + 1]))
    command.code = words[++*i];
  return command;
}

int RunLiveCommand(DvrClient& client, const std::string& host, const LiveCommand& command,
                   const LiveOptions& options) {
  if (command.name == "snapshot") return Snapshot(client, command, options);
  if (command.name == "live") {
    if (!client.Send(Request(command, options, 0))) return kNoReply;
    return Receive(client, command, options);
  }
  // The hello runs on the main connection, because its session key is what the request on the
  // live-stream port must carry. That connection belongs to the caller and stays open while the
  // stream is read.
  auto hello = client.Hello();
  if (!hello) {
    std::cerr << "dvrclient: " << client.error() << "\n";
    return kNoReply;
  }
  DvrClient stream(options.timeoutMs);
  if (!stream.Connect(host, options.livePort)) {
    std::cerr << "dvrclient: live-stream port: " << stream.error() << "\n";
    return kNoConnection;
  }
  if (!stream.Send(Request(command, options, hello->sessionKey))) return kNoReply;
  return Receive(stream, command, options);
}

}  // namespace dvrclient
