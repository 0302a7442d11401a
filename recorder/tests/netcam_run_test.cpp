// A network camera beside the simulated board's cameras: camera 2 reads a
// local MPEG-4 file through NetLens.so (Hybrid_Use set, TYPE 1). Its view
// shows the file's pictures (a screenshot under build/artefacts), and its
// frames are stored software-encoded (codec 6) and decode at the file's
// size, while the board cameras record as before; its colour goes to the
// library, not the board. Without Hybrid_Use the
// camera is a board camera again. A camera of TYPE 5 with a serial tunnel
// takes the control panel's PTZ bytes to the tunnel's loopback listener;
// one with a control connection takes its own PTZ commands and outputs
// there and its I/O states reach the panel; a tunnelled camera's serial
// input is forwarded to its Cel_PosPort. Each connection's first picture
// records the camera's PTZ type in its configuration (Web_PT_TYPE).
// The camera's password, stored with dvrconfig secret, never appears in the
// recorder's output while it tries to reach the camera. A library that
// lacks an entry leaves the camera a board camera. The file's end is a
// video loss (dvrlog) that ends when it is read again.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>

#include "common/config/config_file.h"
#include "platform/recstore/mp4db.h"
#include "platform/win/systime.h"
#include "recorder/tests/recorded_frames.h"
#include "recorder/tests/program_run.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/ptz_control_panel.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::ShowsPicture;
using testing::TestBin;

constexpr int kNetworkCamera = 1;  // camera 2

class RecorderNetworkCamera : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
    source_ = std::filesystem::path(std::getenv("DVR_ROOT")) / "camera2.avi";
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10 "
                             "-t 2 -c:v mpeg4 -g 10 '" + source_.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const dvr::config::ConfigFile file;
    file.WriteInt("Camera" + std::to_string(kNetworkCamera + 1), "TYPE", 1);
    const std::string ext = "CameraEx" + std::to_string(kNetworkCamera + 1);
    file.WriteString(ext, "KEY1", source_.string());
    file.WriteInt(ext, "KEY3", 300);
  }

  std::filesystem::path source_;
};

TEST_F(RecorderNetworkCamera, RecordsTheNetworkPicturesBesideTheBoardCameras) {
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "Hybrid_Use", 1));
  const win::SYSTEMTIME started = win::GetLocalTime();
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 3000));
  EXPECT_EQ(core.channelAt(kNetworkCamera)->recorder().sourceKind(), 1);
  ASSERT_TRUE(PumpUntil([&] {
    return ShowsPicture(core.view(0)) && ShowsPicture(core.view(kNetworkCamera));
  }, 8000));
  // Its colour is the network camera's, not the board channel's.
  uint8_t board = 0, shown = 0, c = 0, sat = 0, h = 0;
  core.board().GetColor(kNetworkCamera, &board, &c, &sat, &h);
  EXPECT_EQ(core.SetBrightness(kNetworkCamera, board == 77 ? 78 : 77), 1);
  EXPECT_EQ(core.GetColor(kNetworkCamera, &shown, &c, &sat, &h), 1);
  EXPECT_EQ(shown, board == 77 ? 78 : 77);
  uint8_t after = 0;
  core.board().GetColor(kNetworkCamera, &after, &c, &sat, &h);
  EXPECT_EQ(after, board);
  // Each connection's first picture records the camera's PTZ type: none
  // without a tunnel or a control connection. The file read again is a new
  // connection.
  const dvr::config::ConfigFile file;
  const auto ptzType = [&] { return file.Int("Camera2", "Web_PT_TYPE", 99); };
  EXPECT_TRUE(PumpUntil([&] { return ptzType() == -2; }, 2000)) << ptzType();
  file.WriteInt("Camera2", "Web_PT_TYPE", 99);
  EXPECT_TRUE(PumpUntil([&] { return ptzType() == -2; }, 5000)) << ptzType();
  PumpUntil([] { return false; }, 3000);
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "recorder-network-camera.png").string())));
  dialog.ExitAndClose(0);

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const auto frames = testing::ReadCamera(reader, kNetworkCamera, started, {320, 240});
  ASSERT_GT(frames.size(), 10u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(frames[i].decoded) << i;
  win::SYSTEMTIME from = started;
  from.wMilliseconds = 0;
  recstore::tagSAVEPARAM header{};
  ASSERT_NE(reader.MoveFirstPosition(0, kNetworkCamera, recstore::kAtOrAfterSecond, &from, &header,
                                     nullptr),
            0);
  EXPECT_EQ(header.codec, 6);
  EXPECT_GT(testing::ReadCamera(reader, 0, started).size(), 10u);  // a board camera

  // The file's end is a loss of camera 2, and its reading again the loss's end.
  const std::string log = testing::RunTool("dvrlog", "--type 105 'C:\\RecorderLog.dat'");
  size_t lines = 0;
  for (size_t at = log.find("type=105 mask=0x00000002"); at != std::string::npos;
       at = log.find("type=105 mask=0x00000002", at + 1))
    ++lines;
  EXPECT_GE(lines, 2u) << log;
}

TEST_F(RecorderNetworkCamera, WithoutHybridUseTheCameraIsABoardCamera) {
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 3000));
  EXPECT_EQ(core.channelAt(kNetworkCamera)->recorder().sourceKind(), 0);
  EXPECT_TRUE(PumpUntil([&] { return ShowsPicture(core.view(kNetworkCamera)); }, 5000));
  dialog.ExitAndClose(0);
}

// A library without VSAPI_SendCommPortRepeatData does not bind: hybrid mode
// is off and camera 2, of TYPE 1, records as a board camera.
TEST_F(RecorderNetworkCamera, ALibraryThatDoesNotBindLeavesABoardCamera) {
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "Hybrid_Use", 1));
  const std::filesystem::path folder = source_.parent_path() / "boards";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(TestBin()))
    if (entry.path().extension() == ".so" && entry.path().filename() != "NetLens.so")
      std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
  std::filesystem::create_symlink(
      std::filesystem::path(DVR_BOARD_VARIANTS) / "netlens_no_repeat" / "NetLens.so",
      folder / "NetLens.so");
  const win::SYSTEMTIME started = win::GetLocalTime();
  CRecorderDlg dialog(0, folder);
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 3000));
  EXPECT_EQ(core.channelAt(kNetworkCamera)->recorder().sourceKind(), 0);
  PumpUntil([] { return false; }, 3000);
  dialog.ExitAndClose(0);

  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  const auto frames = testing::ReadCamera(reader, kNetworkCamera, started);
  ASSERT_GT(frames.size(), 10u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(frames[i].decoded) << i;
}

// A loopback listener; its port.
int Listen(int& listener) {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  EXPECT_EQ(::listen(listener, 1), 0);
  return ntohs(address.sin_port);
}

// Reads from a non-blocking peer while the window runs, until `done`.
template <typename Done>
std::string ReadWhile(int peer, Done done) {
  std::string got;
  PumpUntil([&] {
    char buffer[64];
    const ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n > 0) got.append(buffer, static_cast<size_t>(n));
    return done(got);
  }, 3000);
  return got;
}

TEST_F(RecorderNetworkCamera, PtzThroughTheCamerasSerialTunnelReachesItsListener) {
  int listener = -1;
  const int port = Listen(listener);
  const dvr::config::ConfigFile file;
  file.WriteInt("System", "Hybrid_Use", 1);
  file.WriteInt("Camera2", "TYPE", 5);
  file.WriteInt("CameraEx2", "KEY2", port);
  file.WriteInt("CAMERA2", "Cel_PTZPort", 0);

  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  CPtzControlPanel& panel = dialog.ptzPanel();
  panel.ShowPanel(true, false);
  panel.SelectCamera(kNetworkCamera, true);
  EXPECT_TRUE(panel.model().layout().enabled);
  panel.PressControl(kPtzNorth);
  panel.ReleaseControl(kPtzNorth);

  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
  ASSERT_GE(peer, 0);
  const std::string text = ReadWhile(peer, [](const std::string& got) { return got.size() >= 14; });
  const std::vector<uint8_t> got(text.begin(), text.end());
  ::close(peer);
  ::close(listener);
  // Up at level 4, then the stop, for address 1 (Pelco-D).
  EXPECT_EQ(got, (std::vector<uint8_t>{0xFF, 0x01, 0x00, 0x08, 0x00, 0x1F, 0x28,
                                       0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}));
  dialog.ExitAndClose(0);
}

// A camera of TYPE 5 with a control connection: PTZ of its own (10 levels,
// 5 at first; presets), two outputs and two inputs; the states it reports
// reach the panel showing it through the main dialog (0x804).
TEST_F(RecorderNetworkCamera, OwnPtzOutputsAndIoStatesGoOverTheControlConnection) {
  int listener = -1;
  const int port = Listen(listener);
  const dvr::config::ConfigFile file;
  file.WriteInt("System", "Hybrid_Use", 1);
  file.WriteInt("Camera2", "TYPE", 5);
  file.WriteInt("CameraEx2", "KEY4", port);
  file.WriteInt("CameraEx2", "KEY5", 2);
  file.WriteInt("CameraEx2", "KEY6", 2);

  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));
  pollfd waiting{listener, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 3000), 1);
  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
  ASSERT_GE(peer, 0);
  CPtzControlPanel& panel = dialog.ptzPanel();
  panel.ShowPanel(true, false);
  panel.SelectCamera(kNetworkCamera, true);
  const CPtzPanelModel::Layout& layout = panel.model().layout();
  EXPECT_EQ(layout.opened, CCorePtz::kOwnPtz);
  EXPECT_TRUE(layout.preset);
  EXPECT_FALSE(layout.tour);
  EXPECT_EQ(panel.model().speedMax(), 10);
  EXPECT_EQ(panel.model().speedLevel(), 5);
  EXPECT_EQ(layout.outputs, 2);
  EXPECT_EQ(layout.inputs, 2);
  panel.PressControl(kPtzNorth);
  panel.ReleaseControl(kPtzNorth);
  panel.PressControl(kPtzZoomIn);
  panel.ReleaseControl(kPtzZoomIn);
  panel.GoToPreset(6, kNetworkCamera);
  panel.ReleaseControl(kPtzOut2);
  const auto lines = [](int count) {
    return [count](const std::string& got) { return std::count(got.begin(), got.end(), '\n') >= count; };
  };
  EXPECT_EQ(ReadWhile(peer, lines(6)),
            "PTZ 0 5 -1\nPTZ 13 0 -1\nPTZ 11 0 -1\nPTZ 14 0 -1\nPTZ 19 0 6\nOUT 2\n");

  const std::string states = "IO 1 3\nIO 2 2\n";
  ASSERT_EQ(::write(peer, states.data(), states.size()), static_cast<ssize_t>(states.size()));
  EXPECT_TRUE(PumpUntil([&] {
    return panel.model().outputMask() == 3 && panel.model().inputMask() == 2;
  }, 3000));
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "recorder-ptz-network.png").string())));
  ::close(peer);
  ::close(listener);
  dialog.ExitAndClose(0);
}

// With its first picture, a camera of TYPE 5 that passes serial PTZ
// through forwards its serial input (point-of-sale text) to its
// Cel_PosPort on this machine.
TEST_F(RecorderNetworkCamera, SerialInputOfATunnelledCameraReachesItsPosPort) {
  int tunnel = -1, target = -1;
  const dvr::config::ConfigFile file;
  file.WriteInt("System", "Hybrid_Use", 1);
  file.WriteInt("Camera2", "TYPE", 5);
  file.WriteInt("CameraEx2", "KEY2", Listen(tunnel));
  file.WriteInt("CAMERA2", "Cel_PosPort", Listen(target));

  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running() && ShowsPicture(core.view(kNetworkCamera)); },
                        8000));
  pollfd waiting{tunnel, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 3000), 1);
  const int camera = ::accept(tunnel, nullptr, nullptr);
  ASSERT_GE(camera, 0);
  const std::string sale = "SALE 4 x 2.50\n";
  ASSERT_EQ(::write(camera, sale.data(), sale.size()), static_cast<ssize_t>(sale.size()));
  waiting.fd = target;
  ASSERT_TRUE(PumpUntil([&] { return ::poll(&waiting, 1, 0) == 1; }, 3000));
  const int receiver = ::accept4(target, nullptr, nullptr, SOCK_NONBLOCK);
  ASSERT_GE(receiver, 0);
  EXPECT_EQ(ReadWhile(receiver, [&](const std::string& got) { return got.size() >= sale.size(); }),
            sale);
  for (int fd : {receiver, camera, target, tunnel}) ::close(fd);
  // Its PTZ passes through as serial bytes: so its configuration says.
  EXPECT_EQ(file.Int("Camera2", "Web_PT_TYPE", 99), -1);
  dialog.ExitAndClose(0);
}

TEST_F(RecorderNetworkCamera, ThePasswordNeverAppearsInTheRecordersOutput) {
  const dvr::config::ConfigFile file;
  file.WriteInt("System", "Hybrid_Use", 1);
  // Nothing listens there: the camera is tried again and again.
  file.WriteString("CameraEx2", "KEY1", "rtsp://127.0.0.1:9/live");
  file.WriteString("CameraEx2", "KEY7", "viewer");
  ::setenv("DVR_SECRET_VALUE", "campass42", 1);
  const std::string stored = testing::RunTool("dvrconfig", "secret CameraEx2 KEY8");
  ::unsetenv("DVR_SECRET_VALUE");
  ASSERT_NE(stored.find("stored KEY8"), std::string::npos) << stored;

  const auto output = std::filesystem::path(std::getenv("DVR_ROOT")) / "recorder-output.txt";
  testing::RecorderProcess recorder(TestBin() / "Recorder", output, {}, {}, true);
  ASSERT_TRUE(recorder.started());
  std::this_thread::sleep_for(std::chrono::seconds(4));
  recorder.Signal(SIGTERM);
  ASSERT_EQ(recorder.Wait(15000), std::optional<int>(0)) << recorder.Errors();
  EXPECT_EQ(recorder.Errors().find("campass42"), std::string::npos) << recorder.Errors();
  EXPECT_EQ(testing::RunTool("dvrconfig", "show").find("campass42"), std::string::npos);
}

}  // namespace
}  // namespace recorder
