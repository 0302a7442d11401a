// bench_livestream: what live video costs the network server.
//  1. RemoteGate runs as its own process on a private system folder while
//     this process publishes 16 cameras at 30 frames a second in the shared
//     feed (a key frame of 60 KB a second, 12 KB frames between); one
//     live-stream client and one main-port client take all 16 as fast as
//     they come. The server's CPU time per megabyte delivered is set against
//     a plain thread writing the same bytes in 1,500-byte sends to a
//     loopback socket (goal: 1.5 or less).
//  2. Scaling a 704 x 480 picture at size mode 2 and encoding the result,
//     against encoding the same 352 x 240 picture alone (goal: 1.2 or
//     less); the pictures are bars under a little sensor noise with a block
//     moving over them.
// Usage: bench_livestream [seconds a turn, default 5] [turns, default 3]
//                         [--server PATH: another RemoteGate build to measure]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/timing.h"
#include "common/config/user_store.h"
#include "common/records/live_records.h"
#include "common/scramble.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/paths.h"
#include "platform/win/tests/free_port.h"
#include "remotegate/encoder_set.h"
#include "remotegate/live_scaling.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kCameras = 16;
constexpr int kRate = 30;
constexpr size_t kKeyBytes = 60000;
constexpr size_t kFrameBytes = 12000;

using win::testing::FreePort;

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadExactly(int fd, char* into, size_t count) {
  for (size_t done = 0; done < count;) {
    const ssize_t n = ::recv(fd, into + done, count - done, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The whole process's CPU time, all threads, in nanoseconds' resolution
// (the tick counts of /proc are 10 ms apart: a tenth of a turn's figure).
double ProcessCpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The system folder: remote access on, 16 cameras, an administrator.
bool PrepareFolder(int mainPort, int livePort) {
  std::error_code ec;
  fs::create_directories(win::WindowsDirectory(), ec);
  std::ofstream config(win::WindowsDirectory() / "halvane.dat");
  // The control and audio ports on free ones too, so that runs beside each
  // other do not compete for the defaults.
  config << "[System]\nRemoteNetUse=1\nBD_CHANNEL=16\nNETPORT1=" << mainPort
         << "\nNETPORT2=" << FreePort() << "\nNETPORT3=" << FreePort() << "\nNETPORT5=" << FreePort() << "\nNETPORT9=" << livePort
         << "\n";
  for (int i = 1; i <= kCameras; ++i) config << "[CAMERA" << i << "]\nUSE=1\n";
  config.close();
  return dvr::config::UserStore(win::Hive::CurrentUser)
      .WriteTable({"admin," + dvr::config::ScramblePassword("Secret1") + ",11111110FFFFFFFF,0,0"}, 0);
}

// Logs in on the main port and gives the socket and the hello's key.
std::optional<std::pair<int, uint32_t>> LogIn(int port) {
  int fd = -1;
  for (int i = 0; i < 100 && fd < 0; ++i) {
    fd = Connect(port);
    if (fd < 0) std::this_thread::sleep_for(50ms);
  }
  if (fd < 0) return std::nullopt;
  std::string login = "FA" + std::string(40, '\0');
  login.replace(2, 5, "admin");
  login.replace(22, 7, "Secret1");
  char reply[64 + 48];
  if (::send(fd, login.data(), login.size(), 0) != static_cast<ssize_t>(login.size()) ||
      !ReadExactly(fd, reply, 64) || std::memcmp(reply, "FAOK", 4) != 0 ||
      ::send(fd, "DA", 2, 0) != 2 || !ReadExactly(fd, reply, 32 + kCameras)) {
    ::close(fd);
    return std::nullopt;
  }
  uint32_t key = 0;
  std::memcpy(&key, reply + 7, 4);
  return std::make_pair(fd, key);
}

std::string Record(uint32_t key) {
  rgate::tagLIVE_REQUEST request{};
  request.sessionKey = key;
  request.channelMask = (1u << kCameras) - 1;
  return "IR" + std::string(reinterpret_cast<const char*>(&request), sizeof request);
}

// Counts what a client receives until told to stop.
void Drain(int fd, std::atomic<bool>& run, std::atomic<uint64_t>& bytes) {
  std::vector<char> buffer(1 << 16);
  timeval wait{0, 200000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  while (run) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n > 0) bytes += static_cast<uint64_t>(n);
    if (n == 0) break;
  }
}

// Publishes the 16 cameras at 30 frames a second until told to stop.
void Publish(std::atomic<bool>& run) {
  const std::string key(kKeyBytes, 'K'), frame(kFrameBytes, 'P');
  uint32_t sequence = 0;
  auto next = std::chrono::steady_clock::now();
  while (run) {
    ++sequence;
    for (int camera = 0; camera < kCameras; ++camera) {
      const bool isKey = sequence % kRate == 1;
      const std::string& data = isKey ? key : frame;
      tagLIVE_ENCODE_INFO info{};
      info.codec = 5;
      info.width = 704;
      info.height = 480;
      info.keyFrame = isKey;
      info.sequence = sequence;
      info.dataLength = static_cast<uint32_t>(data.size());
      SHF_WriteCurrentEncodeInfoEx(camera, &info, data.data(), info.dataLength, nullptr, 0);
      SHF_WriteEncodeInfoHeader(camera, sequence);
    }
    next += std::chrono::microseconds(1000000 / kRate);
    std::this_thread::sleep_until(next);
  }
}

struct Delivery {
  double serverCpu = 0;  // seconds
  double megabytes = 0;
};

// One turn of the two clients against the running server.
std::optional<Delivery> ServerTurn(pid_t server, int mainPort, int livePort, double seconds) {
  auto main = LogIn(mainPort);
  auto streamKey = LogIn(mainPort);
  if (!main || !streamKey) return std::nullopt;
  const int live = Connect(livePort);
  if (live < 0) return std::nullopt;
  const std::string request = Record(0), record = Record(streamKey->second);
  ::send(main->first, request.data(), request.size(), 0);
  ::send(live, record.data(), record.size(), 0);
  std::atomic<bool> run{true};
  std::atomic<uint64_t> mainBytes{0}, liveBytes{0};
  std::thread a(Drain, main->first, std::ref(run), std::ref(mainBytes));
  std::thread b(Drain, live, std::ref(run), std::ref(liveBytes));
  std::this_thread::sleep_for(500ms);  // both streams running
  const uint64_t bytes0 = mainBytes + liveBytes;
  const double cpu0 = ProcessCpuSeconds(server);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  Delivery d;
  d.serverCpu = ProcessCpuSeconds(server) - cpu0;
  d.megabytes = static_cast<double>(mainBytes + liveBytes - bytes0) / 1e6;
  run = false;
  a.join();
  b.join();
  for (int fd : {main->first, streamKey->first, live}) ::close(fd);
  return d;
}

// CPU seconds of a plain thread sending `bytes` in 1,500-byte pieces to a
// loopback socket (a reader on the other side takes them).
double PlainSendCpu(uint64_t bytes) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  socklen_t length = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int writer = Connect(ntohs(address.sin_port));
  const int reader = ::accept(listener, nullptr, nullptr);
  std::atomic<bool> run{true};
  std::atomic<uint64_t> got{0};
  std::thread drain(Drain, reader, std::ref(run), std::ref(got));
  const std::string piece(rgate::kLivePieceBytes, 'x');
  double cpu = 0;
  std::thread send([&] {
    const double start = bench::ThreadCpuSeconds();
    for (uint64_t sent = 0; sent < bytes; sent += piece.size())
      if (::send(writer, piece.data(), piece.size(), MSG_NOSIGNAL) <= 0) break;
    cpu = bench::ThreadCpuSeconds() - start;
  });
  send.join();
  while (got < bytes) std::this_thread::sleep_for(1ms);
  run = false;
  drain.join();
  for (int fd : {writer, reader, listener}) ::close(fd);
  return cpu;
}

// A camera-like 4:2:2 picture of 704 x 480: bars under a little sensor
// noise, with a block that moves with `frame`.
std::vector<uint8_t> Picture(int frame) {
  constexpr int kWidth = 704, kHeight = 480;
  std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight * 2);
  uint32_t noise = 12345u + static_cast<uint32_t>(frame);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth * 2; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int px = x / 2;
      const bool block = px > frame * 8 % kWidth && px < frame * 8 % kWidth + 80 && y > 80 && y < 200;
      const int value = block ? 30 : x * 200 / (kWidth * 2) + 20;
      p[static_cast<size_t>(y) * kWidth * 2 + x] = static_cast<uint8_t>(value + (noise >> 29));
    }
  return p;
}

// Thread CPU seconds of encoding `frames` 352 x 240 pictures: scaled from
// the 704 x 480 pictures straight into the encoder's 4:2:0 planes as part of
// the work when `scale` (as the live senders do), else the same pictures
// scaled beforehand as 4:2:2 (a camera's own 352 x 240 picture).
double EncodeCpu(bool scale, const std::vector<std::vector<uint8_t>>& pictures) {
  int w = 0, h = 0;
  rgate::GetScaledSize(2, 704, 480, &w, &h);
  std::vector<std::vector<uint8_t>> small;
  if (!scale)
    for (const auto& picture : pictures) {
      small.emplace_back(static_cast<size_t>(w) * h * 2);
      rgate::ScaleLivePicture(1, picture.data(), 704, 480, small.back().data(), w, h);
    }
  rgate::CEncoderSet set;
  set.Initialize();
  std::vector<uint8_t> scaled(static_cast<size_t>(w) * h * 2), output(1244260);
  const int format = scale ? rgate::CEncoderSet::kFormatYuv420 : 1;
  const double start = bench::ThreadCpuSeconds();
  for (size_t i = 0; i < pictures.size(); ++i) {
    const uint8_t* picture = scale ? scaled.data() : small[i].data();
    if (scale) rgate::ScaleLivePictureToYuv420(pictures[i].data(), 704, 480, w, h, h, scaled.data());
    int length = static_cast<int>(output.size());
    set.Encode(6, 0, picture, w, h, format, output.data(), &length, 70, false, 256, 0, false);
  }
  return bench::ThreadCpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5.0;
  int turns = 3;
  std::string program = RGATE_PROGRAM;
  for (int i = 1, place = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--server" && i + 1 < argc)
      program = argv[++i];
    else if (place++ == 0)
      seconds = bench::SecondsArgument("bench_livestream", "seconds", argv[i], 3600);
    else
      turns = bench::CountArgument("bench_livestream", "turns", argv[i], 1, 100);
  }
  char folder[] = "/tmp/bench-livestream-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("DVR_ROOT", folder, 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  win::ResetPathCache();
  const int mainPort = FreePort(), livePort = FreePort();
  if (!PrepareFolder(mainPort, livePort)) {
    std::fprintf(stderr, "bench_livestream: cannot prepare %s\n", folder);
    return 1;
  }
  std::atomic<bool> publishing{true};
  std::thread publisher(Publish, std::ref(publishing));
  char* args[] = {program.data(), nullptr};
  pid_t server = -1;
  if (::posix_spawn(&server, program.c_str(), nullptr, nullptr, args, environ) != 0) return 1;

  std::vector<double> ratios, serverMs, plainMs, rates;
  int status = 0;
  for (int turn = 0; turn < turns; ++turn) {
    const std::optional<Delivery> d = ServerTurn(server, mainPort, livePort, seconds);
    if (!d || d->megabytes <= 0) {
      std::fprintf(stderr, "bench_livestream: the server delivered nothing\n");
      status = 1;
      break;
    }
    const double plain = PlainSendCpu(static_cast<uint64_t>(d->megabytes * 1e6));
    serverMs.push_back(d->serverCpu * 1000 / d->megabytes);
    plainMs.push_back(plain * 1000 / d->megabytes);
    rates.push_back(d->megabytes / seconds);
    ratios.push_back(serverMs.back() / plainMs.back());
  }
  publishing = false;
  publisher.join();
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  SHF_Close();
  fs::remove_all(folder);
  if (status != 0) return status;

  std::printf("live video of 16 cameras at 30 frames/s to a live-stream and a main-port client:\n  ");
  bench::PrintSpread("delivered MB/s", bench::SpreadOf(rates));
  std::printf("\n  ");
  bench::PrintSpread("server CPU ms per MB", bench::SpreadOf(serverMs));
  std::printf("\n  ");
  bench::PrintSpread("plain 1,500-byte sends CPU ms per MB", bench::SpreadOf(plainMs));
  std::printf("\n  ");
  bench::PrintSpread("ratio", bench::SpreadOf(ratios));
  std::printf(" (goal: 1.5 or less)\n");

  constexpr int kFrames = 90;
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < kFrames; ++i) pictures.push_back(Picture(i));
  std::vector<double> scaledMs, plainEncodeMs, encodeRatios;
  for (int turn = 0; turn < turns; ++turn) {
    const double scaled = EncodeCpu(true, pictures), alone = EncodeCpu(false, pictures);
    scaledMs.push_back(scaled * 1000 / kFrames);
    plainEncodeMs.push_back(alone * 1000 / kFrames);
    encodeRatios.push_back(scaled / alone);
  }
  std::printf("scaling 704 x 480 at size mode 2 and encoding, against encoding 352 x 240 alone:\n  ");
  bench::PrintSpread("scale and encode ms a frame", bench::SpreadOf(scaledMs));
  std::printf("\n  ");
  bench::PrintSpread("encode alone ms a frame", bench::SpreadOf(plainEncodeMs));
  std::printf("\n  ");
  bench::PrintSpread("ratio", bench::SpreadOf(encodeRatios));
  std::printf(" (goal: 1.2 or less)\n");
  return 0;
}
