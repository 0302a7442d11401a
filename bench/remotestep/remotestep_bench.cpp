// Forward frame steps of the main port ("EH" "03", one frame a request)
// over loopback, frames a second, against the database's reader alone
// reading the same frames (move, header, data and text), in one run. The
// goal: the remote steps reach half the reader's rate or more. The steps
// are measured as a client that keeps 16 requests on their way steps (it
// reads what has come and asks for as many frames as it got, in one write),
// and (printed beside) as one that waits for each frame before it asks for
// the next, whose rate the round trip between two threads bounds.
//
// The client looks for its answer for 200 us before it sleeps, as the server
// looks for the next request after it answered (dvr::LookForInput): on a
// virtual machine waking a thread on another processor can cost more than a
// frame, and a client that steps fast is written so. The same client sleeping
// at once is printed beside, for information.
//
// The server's CPU a frame (every thread but the client's) is printed beside
// the whole process's. --window sets how many requests the pipelining client
// keeps on their way (16 unless told, at most 24: the session queues 30
// requests read together); the goal is the figure for 16.
//
// usage: bench_remotestep [frames] [--turns N] [--window N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/arguments.h"
#include "bench/support/timing.h"
#include "common/look_for_input.h"
#include "common/config/user_store.h"
#include "common/shell/headless.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/paths.h"
#include "remotegate/rgate_frame.h"

// After the database's headers: Qt's keyword macros would take their field
// names.
#include <QApplication>

namespace {

using recstore::SYSTEMTIME;
using recstore::tagSAVEPARAM;

constexpr double kGoal = 0.5;
constexpr size_t kStepHeaderBytes = 27;  // "EH" and the step header
constexpr int kClientLooksUs = 200;

// A camera's recording of a board at 30 frames a second: a key frame of
// 24 KB every 30 frames, inter frames of 6 KB.
void Record(int frames) {
  recstore::CMP4DB db;
  recstore::StoreOptions options;
  options.drives = "D";
  options.slotsPerDisk = 8;
  options.volumeBytes = 64u << 20;
  db.SetStoreOptions(options);
  if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) {
    std::fprintf(stderr, "bench_remotestep: cannot make the database\n");
    std::exit(1);
  }
  std::vector<uint8_t> data(24000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + 7);
  for (int k = 0; k < frames; ++k) {
    tagSAVEPARAM h{};
    h.marker = recstore::kRecordMarker;
    const int ms = k * 1000 / 30;
    h.time = {2024,
              3,
              0,
              10,
              10,
              uint16_t(10 + ms / 60000),
              uint16_t(ms / 1000 % 60),
              uint16_t(ms % 1000)};
    h.codec = 5;
    h.sizeCode = 7;
    h.mode = 1;
    h.keyFrame = k % 30 == 0 ? 1 : 0;
    h.dataLength = h.keyFrame ? 24000 : 6000;
    h.totalLength = h.dataLength;
    db.SaveImageToDB(&h, data.data(), nullptr, nullptr);
  }
  db.CloseSaveDataBase();
}

struct Rate {
  double perSecond = 0;
  double cpuUs = 0;        // CPU of the whole process (client and server) a frame
  double serverCpuUs = 0;  // of it, every thread but the client's: the server's
};

// The reader alone: frames a second over `frames` forward moves.
Rate ReaderRate(int frames) {
  recstore::CMP4DB db;
  db.OpenSearchDataBase();
  SYSTEMTIME at{2024, 3, 0, 10, 10, 10, 0, 0};
  tagSAVEPARAM h{};
  recstore::tagTEXT_HEADER text{};
  std::vector<char> buffer(1244160);
  char textBytes[2048];
  db.MoveFirstPosition(0, 0, recstore::kFirstOfMinute, &at, &h, &text);
  const auto start = bench::Clock::now();
  const double cpu = bench::CpuSeconds();
  int read = 0;
  for (; read < frames; ++read) {
    if (db.MoveNextPosition(&h, &text) != recstore::kMoved) break;
    db.GetCurrentHeader(&h, &text);
    db.GetCurrentData(buffer.data(), uint32_t(buffer.size()), textBytes, sizeof textBytes, nullptr);
  }
  const double seconds = bench::Seconds(bench::Clock::now() - start);
  return {read / seconds, (bench::CpuSeconds() - cpu) * 1e6 / std::max(read, 1)};
}

class Client {
 public:
  // `looksUs`: how long a read looks for bytes before it sleeps.
  Client(int port, int looksUs) : looksUs_(looksUs) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Client() { ::close(fd_); }
  bool Send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // Exactly `count` bytes, taken from what the socket gave in reads of up
  // to 256 KiB, as a client that buffers its input reads them.
  bool Read(size_t count, std::string& out) {
    while (Buffered() < count)
      if (!ReadMore()) return false;
    out.assign(Peek(0), count);
    at_ += count;
    return true;
  }
  // One read of what the socket holds (waiting for it when it holds
  // nothing) behind the buffered bytes, straight into the buffer.
  bool ReadMore() {
    if (buffer_.size() - end_ < kReadBytes) {
      std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
    }
    char* into = buffer_.data() + end_;
    ssize_t n = ::recv(fd_, into, kReadBytes, MSG_DONTWAIT);
    if (n < 0 && errno == EAGAIN) {
      pollfd pfd{fd_, POLLIN, 0};
      if (!dvr::LookForInput(fd_, looksUs_) && ::poll(&pfd, 1, 5000) <= 0) return false;
      n = ::recv(fd_, into, kReadBytes, 0);
    }
    if (n <= 0) return false;
    end_ += size_t(n);
    return true;
  }
  size_t Buffered() const { return end_ - at_; }
  // The buffered bytes from `offset` on, without taking them.
  const char* Peek(size_t offset) const { return buffer_.data() + at_ + offset; }
  void Skip(size_t count) { at_ += count; }
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kReadBytes = 256 << 10;
  int fd_ = -1;
  int looksUs_;
  bool ok_ = false;
  // Room for the largest reply and a read behind it, made once.
  std::vector<char> buffer_ = std::vector<char>(4 * kReadBytes + (2 << 20));
  size_t at_ = 0, end_ = 0;  // the buffered bytes
};

// The remote steps: frames a second over `frames` "EH" requests, with
// `window` requests on their way at a time (1: each waits for its frame),
// the client looking for each answer `looksUs` before it sleeps.
Rate RemoteRate(int port, int frames, int window, int looksUs = kClientLooksUs) {
  Client client(port, looksUs);
  std::string login = "FA" + std::string(40, '\0'), reply;
  login.replace(2, 5, "bench");
  login.replace(22, 5, "steps");
  if (!client.ok() || !client.Send(login) || !client.Read(64, reply) ||
      reply.substr(2, 2) != "OK") {
    std::fprintf(stderr, "bench_remotestep: the log-in was refused\n");
    return {};
  }
  if (!client.Send("EC2024031010"
                   "00"
                   "10") ||
      !client.Read(32, reply) || reply.substr(0, 2) != "EC") {
    std::fprintf(stderr, "bench_remotestep: the positioning was refused\n");
    return {};
  }
  // Positioned on a key frame: every step is one message.
  const std::string step =
      "EH2024031010"
      "00"
      "03" +
      std::string(5, '\0');
  // The client reads what has come, takes every whole reply in it and asks
  // for as many frames again in one write.
  auto requests = [&](int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += step;
    return bytes;
  };
  const auto start = bench::Clock::now();
  const double cpu = bench::CpuSeconds(), clientCpu = bench::ThreadCpuSeconds();
  int steps = 0, sent = std::min(window, frames);
  bool failed = !client.Send(requests(sent));
  while (!failed && steps < frames && client.ReadMore()) {
    int replies = 0;
    while (client.Buffered() >= kStepHeaderBytes) {
      uint32_t length;
      std::memcpy(&length, client.Peek(2 + 13), 4);
      failed = std::memcmp(client.Peek(0), "EH", 2) != 0;
      if (failed || client.Buffered() < kStepHeaderBytes + length) break;
      client.Skip(kStepHeaderBytes + length);
      ++replies;
    }
    steps += replies;
    const int more = std::min(replies, frames - sent);
    if (more > 0 && !client.Send(requests(more))) break;
    sent += more;
  }
  const double seconds = bench::Seconds(bench::Clock::now() - start);
  const double used = bench::CpuSeconds() - cpu, clientUsed = bench::ThreadCpuSeconds() - clientCpu;
  const double perFrame = 1e6 / std::max(steps, 1);
  return {steps / seconds, used * perFrame, (used - clientUsed) * perFrame};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 3000, turns = 5, window = 16;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--turns" && i + 1 < argc)
      turns = bench::CountArgument("bench_remotestep", "--turns", argv[++i], 1, 100);
    else if (arg == "--window" && i + 1 < argc)
      window = bench::CountArgument("bench_remotestep", "--window", argv[++i], 1, 24);
    else
      frames = bench::CountArgument("bench_remotestep", "frames", argv[i], 1, 1000000);
  }
  char root[] = "/tmp/bench-remotestep-XXXXXX";
  if (!::mkdtemp(root)) return 1;
  ::setenv("DVR_ROOT", root, 1);
  win::ResetPathCache();
  std::filesystem::create_directories(win::WindowsDirectory());
  std::ofstream(win::WindowsDirectory() / "halvane.dat")
      << "[System]\nRemoteNetUse=1\nBD_CHANNEL=4\n[CAMERA1]\nUSE=1\n";
  dvr::config::UserStore(win::Hive::CurrentUser)
      .WriteTable({"bench," + dvr::config::ScramblePassword("steps") + ",11111110FFFFFFFF,0,0"}, 0);
  Record(frames + 60);

  shell::ChooseHeadlessPlatformWhenNoDisplay();
  int qtArgc = 1;
  char name[] = "bench_remotestep";
  char* qtArgv[] = {name, nullptr};
  QApplication app(qtArgc, qtArgv);
  rgate::FrameOptions options;
  options.bindAddress = "127.0.0.1";
  options.mainPort = 0;
  auto frame = std::make_unique<rgate::CRGateMainFrame>(options);
  if (!frame->Create() || !frame->IsServing()) {
    std::fprintf(stderr, "bench_remotestep: the server does not listen\n");
    return 1;
  }
  std::vector<double> remote, reader, ratio, remoteCpu, serverCpu, readerCpu, lockstep,
      lockstepCpu, sleeping;
  for (int t = 0; t < turns; ++t) {
    const Rate one = RemoteRate(frame->MainPort(), frames, 1);
    lockstep.push_back(one.perSecond);
    lockstepCpu.push_back(one.cpuUs);
    sleeping.push_back(RemoteRate(frame->MainPort(), frames, window, 0).perSecond);
    const Rate r = RemoteRate(frame->MainPort(), frames, window);
    const Rate a = ReaderRate(frames);
    if (r.perSecond <= 0 || a.perSecond <= 0) {
      std::fprintf(stderr, "bench_remotestep: a turn failed (remote %.0f, reader %.0f frames/s)\n",
                   r.perSecond, a.perSecond);
      return 1;
    }
    remote.push_back(r.perSecond);
    reader.push_back(a.perSecond);
    ratio.push_back(r.perSecond / a.perSecond);
    remoteCpu.push_back(r.cpuUs);
    serverCpu.push_back(r.serverCpuUs);
    readerCpu.push_back(a.cpuUs);
  }
  frame.reset();
  std::filesystem::remove_all(root);
  const bench::Spread rs = bench::SpreadOf(remote), as = bench::SpreadOf(reader),
                      q = bench::SpreadOf(ratio);
  std::printf("%d frames, %d turns, medians\n", frames, turns);
  std::printf(
      "remote steps, %d requests on their way: %.0f frames/s, %.1f us a frame"
      " (CPU of client and server %.1f us, of the server %.1f us)\n",
      window, rs.median, 1e6 / rs.median, bench::SpreadOf(remoteCpu).median,
      bench::SpreadOf(serverCpu).median);
  const double asleep = bench::SpreadOf(sleeping).median;
  std::printf("remote steps, %d on their way, a client that sleeps at once: %.0f frames/s,"
              " %.3f of the reader\n",
              window, asleep, asleep / bench::SpreadOf(reader).median);
  const double one = bench::SpreadOf(lockstep).median;
  std::printf(
      "remote steps, one at a time: %.0f frames/s, %.1f us a frame (CPU %.1f us),"
      " %.3f of the reader\n",
      one, 1e6 / one, bench::SpreadOf(lockstepCpu).median, one / bench::SpreadOf(reader).median);
  std::printf(
      "database reader alone, the same frames: %.0f frames/s, %.1f us a frame (CPU %.1f us)\n",
      as.median, 1e6 / as.median, bench::SpreadOf(readerCpu).median);
  const std::string label = "remote (" + std::to_string(window) + " on their way) / reader:";
  bench::PrintSpread(label.c_str(), q);
  std::printf(", goal %.1f or more: %s\n", kGoal, q.median >= kGoal ? "met" : "missed");
  return 0;
}
