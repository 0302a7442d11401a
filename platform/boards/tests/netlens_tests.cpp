// NetLens.so through CNetLensLib: the binding (a library without one entry
// does not bind), a camera reading a local file and a local HTTP stream
// that ffmpeg serves (states, BGR24 pictures at the source's size, the
// reconnection after the source ends, nothing after the stop), colours,
// the serial tunnel and the source URL with the camera's credentials.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/boards/netlens/source_url.h"
#include "platform/boards/netlens_binding.h"
#include "platform/win/tests/temp_root.h"

namespace boards {
namespace {

const std::filesystem::path kVariants = DVR_BOARD_VARIANTS;

// What the image-data callback saw.
struct Seen {
  std::mutex mutex;
  std::vector<int> states;
  int pictures = 0;
  std::vector<std::chrono::steady_clock::time_point> pictureTimes;
  int width = 0, height = 0, size = 0, format = -1;
  std::atomic<int> calls{0};
  int colorCalls = 0;
  std::vector<std::pair<int, int>> io;  // kind, bits
};
Seen* seen = nullptr;

void OnImage(void* context, int camera, const uint8_t* picture, const uint8_t*, int size,
             int dimensions, int format, int state, int kind) {
  ASSERT_EQ(context, &seen);
  ASSERT_EQ(camera, 2);
  ASSERT_EQ(kind, 0);
  std::lock_guard lock(seen->mutex);
  ++seen->calls;
  if (picture == nullptr) {
    seen->states.push_back(state);
    return;
  }
  ++seen->pictures;
  seen->pictureTimes.push_back(std::chrono::steady_clock::now());
  seen->width = dimensions >> 16;
  seen->height = dimensions & 0xFFFF;
  seen->size = size;
  seen->format = format;
}

void OnIo(void* context, int camera, int kind, int bits) {
  ASSERT_EQ(context, &seen);
  ASSERT_EQ(camera, 2);
  std::lock_guard lock(seen->mutex);
  seen->io.emplace_back(kind, bits);
}

void OnColor(void*, int, int, int) {
  std::lock_guard lock(seen->mutex);
  ++seen->colorCalls;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    {
      std::lock_guard lock(seen->mutex);
      if (done()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::lock_guard lock(seen->mutex);
  return done();
}

int Count(const std::vector<int>& states, int state) {
  return static_cast<int>(std::count(states.begin(), states.end(), state));
}

tagNETLENS_CHANNEL Channel(const std::string& source, int tunnelPort = 0) {
  tagNETLENS_CHANNEL c{};
  c.type = 1;
  c.camera = 2;
  std::strncpy(c.key1, source.c_str(), sizeof c.key1 - 1);
  c.key2 = tunnelPort;
  c.key3 = 500;
  return c;
}

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

class NetLensTest : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    seen = &seen_;
    ASSERT_EQ(lib.Bind(), 1);
    lib.entries()->VSAPI_Initialize(&seen);
    lib.entries()->VSAPI_SetImageDataProc(&OnImage);
    lib.entries()->VSAPI_SetImageColorProc(&OnColor);
    lib.entries()->VSAPI_SetIoProc(&OnIo);
  }
  void TearDown() override {
    lib.Uninitialize();
    seen = nullptr;
    TempRootTest::TearDown();
  }
  std::filesystem::path root() const { return std::getenv("DVR_ROOT"); }

  Seen seen_;
  CNetLensLib lib;
};

TEST(NetLensBinding, ALibraryWithoutOneEntryDoesNotBind) {
  CNetLensLib missing(kVariants / "netlens_no_repeat");
  EXPECT_EQ(missing.Bind(), 0);
  EXPECT_FALSE(missing.IsBound());
  EXPECT_EQ(missing.entries(), nullptr);
  EXPECT_EQ(missing.StartCapture(), 0);
  CNetLensLib whole;
  EXPECT_EQ(whole.Bind(), 1);
  EXPECT_EQ(whole.Bind(), 1);
}

TEST_F(NetLensTest, FileSourceGivesPicturesThenEndsAndIsReadAgain) {
  const auto file = root() / "camera.avi";
  const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=176x120:rate=10 -t 1 "
                           "-c:v mpeg4 '" + file.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  ASSERT_EQ(lib.InitializeChannel(Channel(file.string())), 1);
  ASSERT_EQ(lib.StartCapture(), 1);
  // Played at its own rate (though decoded ahead): the second's ten
  // pictures, the end, and again.
  ASSERT_TRUE(WaitFor([&] { return Count(seen_.states, NETLENS_CONNECTING) >= 2 &&
                                   seen_.pictures > 10; }, 8000));
  {
    std::lock_guard lock(seen_.mutex);
    const auto span = seen_.pictureTimes[9] - seen_.pictureTimes[0];
    EXPECT_GE(span, std::chrono::milliseconds(850));
    EXPECT_LE(span, std::chrono::milliseconds(1500));
  }
  EXPECT_EQ(lib.StopCapture(), 1);
  const int calls = seen_.calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(seen_.calls, calls);

  std::lock_guard lock(seen_.mutex);
  EXPECT_EQ(seen_.width, 176);
  EXPECT_EQ(seen_.height, 120);
  EXPECT_EQ(seen_.size, 176 * 120 * 3);
  EXPECT_EQ(seen_.format, NETLENS_FORMAT_BGR24);
  ASSERT_GE(seen_.states.size(), 4u);
  EXPECT_EQ((std::vector<int>(seen_.states.begin(), seen_.states.begin() + 4)),
            (std::vector<int>{NETLENS_CONNECTING, NETLENS_CONNECTED, NETLENS_DISCONNECTED,
                              NETLENS_CONNECTING}));
}

TEST_F(NetLensTest, HttpStreamConnectsAndAMissingOneFails) {
  const int port = FreePort();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  ASSERT_EQ(lib.InitializeChannel(Channel(url)), 1);
  ASSERT_EQ(lib.StartCapture(), 1);
  ASSERT_TRUE(WaitFor([&] { return Count(seen_.states, NETLENS_FAILED) >= 1; }, 5000));
  const std::string serve = "ffmpeg -loglevel error -re -f lavfi -i testsrc=size=320x240:rate=10 "
                            "-t 3 -c:v mpeg4 -f mpegts -listen 1 " + url + " &";
  ASSERT_EQ(std::system(serve.c_str()), 0);
  EXPECT_TRUE(WaitFor([&] { return seen_.pictures >= 5; }, 8000));
  EXPECT_TRUE(WaitFor([&] { return Count(seen_.states, NETLENS_DISCONNECTED) >= 1; }, 8000));
  lib.StopCapture();
  std::lock_guard lock(seen_.mutex);
  EXPECT_EQ(seen_.width, 320);
  EXPECT_EQ(seen_.height, 240);
}

TEST_F(NetLensTest, ColoursAndTheSerialTunnel) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  ASSERT_EQ(::listen(listener, 1), 0);

  const NetLensEntries& e = *lib.entries();
  ASSERT_EQ(lib.InitializeChannel(Channel("/nowhere.avi", ntohs(a.sin_port))), 1);
  EXPECT_EQ(e.VSAPI_GetPtzUseType(2), -1);
  EXPECT_EQ(e.VSAPI_GetPtzUseType(3), -2);  // no such camera
  const uint8_t up[] = {0xFF, 0x01, 0x00, 0x08, 0x00, 0x1F, 0x28};
  EXPECT_EQ(e.VSAPI_SendCommPortRepeatData(2, up, sizeof up, 0, 2, 1), 1);
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  uint8_t got[14] = {};
  size_t have = 0;
  while (have < sizeof got) {
    pollfd p{peer, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t r = ::read(peer, got + have, sizeof got - have);
    if (r <= 0) break;
    have += static_cast<size_t>(r);
  }
  EXPECT_EQ(have, sizeof got);
  EXPECT_EQ(std::memcmp(got, up, 7), 0);
  EXPECT_EQ(std::memcmp(got + 7, up, 7), 0);
  ::close(peer);
  ::close(listener);

  EXPECT_EQ(e.VSAPI_GetBright(2), 128);
  EXPECT_EQ(e.VSAPI_SetColorValues(2, 10, 20, 300, -5), 1);
  EXPECT_EQ(e.VSAPI_GetBright(2), 10);
  EXPECT_EQ(e.VSAPI_GetSaturation(2), 255);
  EXPECT_EQ(e.VSAPI_GetHue(2), 0);
  EXPECT_EQ(e.VSAPI_SetHue(5, 1), 0);
  EXPECT_EQ(seen_.colorCalls, 4);
}

// A listener on a free loopback port; its port.
int Listen(int& listener) {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  EXPECT_EQ(::listen(listener, 1), 0);
  return ntohs(a.sin_port);
}

// What the peer sent until `lines` lines came (or 3 s passed).
std::string ReadLines(int peer, int lines) {
  std::string got;
  while (std::count(got.begin(), got.end(), '\n') < lines) {
    pollfd p{peer, POLLIN, 0};
    char buffer[256];
    if (::poll(&p, 1, 3000) <= 0) break;
    const ssize_t r = ::read(peer, buffer, sizeof buffer);
    if (r <= 0) break;
    got.append(buffer, static_cast<size_t>(r));
  }
  return got;
}

TEST_F(NetLensTest, ControlConnectionCarriesOwnPtzOutputsAndIoStates) {
  int listener = -1;
  tagNETLENS_CHANNEL channel = Channel("/nowhere.avi");
  channel.key4 = Listen(listener);
  channel.key5 = 2;
  channel.key6 = 5;  // more than two inputs are two
  const NetLensEntries& e = *lib.entries();
  ASSERT_EQ(lib.InitializeChannel(channel), 1);
  EXPECT_EQ(e.VSAPI_GetPtzUseType(2), 0);
  EXPECT_EQ(e.VSAPI_GetIoOutCount(2), 2);
  EXPECT_EQ(e.VSAPI_GetIoInCount(2), 2);
  EXPECT_EQ(e.VSAPI_SendPtzCommand(2, 0, 5, 0, -1), 0);  // not capturing: no connection
  ASSERT_EQ(lib.StartCapture(), 1);
  const int peer = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(WaitFor([&] { return e.VSAPI_SendPtzCommand(2, 0, 5, 0, -1) == 1; }, 2000));
  EXPECT_EQ(e.VSAPI_SendPtzCommand(2, 19, 0, 0, 12), 1);
  EXPECT_EQ(e.VSAPI_SendIoCommand(2, 0, 3), 1);
  EXPECT_EQ(ReadLines(peer, 3), "PTZ 0 5 -1\nPTZ 19 0 12\nOUT 3\n");

  const std::string states = "IO 1 3\nIO 2 1\nIO x\nIO 1 2 9\nIO 0 0\n";
  ASSERT_EQ(::write(peer, states.data(), states.size()), static_cast<ssize_t>(states.size()));
  EXPECT_TRUE(WaitFor([&] { return seen_.io.size() >= 3; }, 2000));
  EXPECT_EQ(lib.StopCapture(), 1);
  const std::string late = "IO 1 1\n";
  [[maybe_unused]] const ssize_t n = ::write(peer, late.data(), late.size());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(seen_.mutex);
    EXPECT_EQ(seen_.io, (std::vector<std::pair<int, int>>{{1, 3}, {2, 1}, {0, 0}}));
  }
  EXPECT_EQ(e.VSAPI_SendIoCommand(2, 0, 1), 0);
  ::close(peer);
  ::close(listener);
}

// While capturing, the tunnel is one held connection: PTZ bytes go out on
// it and what the camera's serial port receives comes back on it, which a
// forwarding record sends on to its address and port.
TEST_F(NetLensTest, SerialInputIsForwardedToTheRecordsPort) {
  int tunnel = -1, target = -1;
  tagNETLENS_CHANNEL channel = Channel("/nowhere.avi", Listen(tunnel));
  const int targetPort = Listen(target);
  const NetLensEntries& e = *lib.entries();
  ASSERT_EQ(lib.InitializeChannel(channel), 1);
  tagNETLENS_FORWARD forward{};
  forward.kind = 1;  // not a kind the library knows
  std::strcpy(forward.address, "127.0.0.1");
  forward.port = static_cast<uint32_t>(targetPort);
  EXPECT_EQ(e.VSAPI_SetCommPortEvent(2, &forward), 0);
  forward.kind = NETLENS_FORWARD_TCP;
  EXPECT_EQ(e.VSAPI_SetCommPortEvent(2, &forward), 1);
  EXPECT_EQ(e.VSAPI_SetCommPortEvent(7, &forward), 0);  // no such camera
  ASSERT_EQ(lib.StartCapture(), 1);
  const uint8_t up[] = {0xFF, 0x01, 0x00, 0x08, 0x00, 0x1F, 0x28};
  EXPECT_EQ(e.VSAPI_SendCommPortData(2, up, sizeof up, 0), 1);  // at once after the start
  const int camera = ::accept(tunnel, nullptr, nullptr);
  ASSERT_GE(camera, 0);
  uint8_t got[7] = {};
  pollfd p{camera, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 3000), 1);
  EXPECT_EQ(::read(camera, got, sizeof got), 7);
  EXPECT_EQ(std::memcmp(got, up, sizeof up), 0);

  const std::string sale = "SALE 12.50\n";
  ASSERT_EQ(::write(camera, sale.data(), sale.size()), static_cast<ssize_t>(sale.size()));
  pollfd waiting{target, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 3000), 1);
  const int receiver = ::accept(target, nullptr, nullptr);
  ASSERT_GE(receiver, 0);
  EXPECT_EQ(ReadLines(receiver, 1), sale);
  lib.StopCapture();
  for (int fd : {receiver, camera, target, tunnel}) ::close(fd);
}

TEST(NetLensSourceUrl, CredentialsGoIntoNetworkUrlsOnly) {
  struct Case {
    const char *key1, *user, *password, *url;
  };
  const Case cases[] = {
      {"rtsp://10.0.0.5:554/live", "admin", "p@ss:1", "rtsp://admin:p%40ss%3A1@10.0.0.5:554/live"},
      {"http://cam/video", "u", "", "http://u@cam/video"},
      {"http://me:x@cam/video", "u", "p", "http://me:x@cam/video"},
      {"rtsp://cam", "u", "p", "rtsp://u:p@cam"},
      {"/var/video/cam.avi", "u", "p", "/var/video/cam.avi"},
      {"rtsp://cam/a", "", "p", "rtsp://cam/a"},
      {"udp://239.0.0.1:1234", "u", "p", "udp://239.0.0.1:1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(netlens::SourceUrl(c.key1, c.user, c.password), c.url);
}

TEST(NetLensSourceUrl, MaskedUrlsShowNoCredentials) {
  struct Case {
    const char *url, *masked;
  };
  const Case cases[] = {
      {"rtsp://admin:secret@10.0.0.5:554/live", "rtsp://***@10.0.0.5:554/live"},
      {"http://u@cam/video?a=b@c", "http://***@cam/video?a=b@c"},
      {"http://cam/video?a=b@c", "http://cam/video?a=b@c"},
      {"rtsp://a:b@c", "rtsp://***@c"},
      {"/var/video/cam@1.avi", "/var/video/cam@1.avi"},
      {"rtsp://", "rtsp://"},
  };
  for (const Case& c : cases) EXPECT_EQ(netlens::MaskedUrl(c.url), c.masked) << c.url;
}

}  // namespace
}  // namespace boards
