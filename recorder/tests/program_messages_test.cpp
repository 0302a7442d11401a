// The recorder's window takes the network server's records only from the
// program that owns the "RemoteGate" window: a client list lights the
// network-clients lamp (kept as a picture under build/artefacts) and is the
// server's heartbeat, remote commands mute a camera's notices and switch
// relays; the same records from any other sender change nothing. Another
// program's highlight request marks a camera's view for its seconds.
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <thread>

#include <unistd.h>

#include <fstream>

#include "common/config/config_file.h"
#include "common/config/user_account.h"
#include "platform/facekit/facekit.h"
#include "platform/win/paths.h"
#include "common/records/program_records.h"
#include "platform/win/winmsg.h"
#include "recorder/skin_text.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using namespace dvr::records;
using testing::PumpUntil;
using testing::SimControl;
using testing::TestBin;

class RecorderProgramMessages : public testing::RecorderTest {
 protected:
  // A record sent from another thread under a sender name, while this
  // thread serves the window; the handler's result.
  static win::LRESULT Send(std::string_view sender, uint32_t dwData, std::span<const std::byte> data) {
    win::LRESULT result = -1;
    bool done = false;
    std::thread thread([&] {
      win::SendOptions options;
      options.sender = sender;
      result = win::SendCopyData("Dvr", dwData, data, options).result;
      done = true;
    });
    PumpUntil([&] { return done; }, 5000);
    thread.join();
    return result;
  }
  static std::vector<std::byte> Command(int16_t code, int16_t target) {
    tagREMOTE_COMMAND command;
    command.code = code;
    command.target = target;
    std::vector<std::byte> bytes(sizeof command);
    std::memcpy(bytes.data(), &command, sizeof command);
    return bytes;
  }
  static bool LampLit(const CRecorderDlg& dialog) {
    return std::ranges::any_of(dialog.controls(), [&](const PanelControl& c) {
      return c.role == PanelRole::kNetClientsLamp && dialog.panelStates().IsOn(c);
    });
  }
  // What hovering over the lamp shows.
  static std::string LampTip(const CRecorderDlg& dialog) {
    QRect lamp;
    if (!facekit::GetItemRect(kNetClientsElement, lamp)) return "(no lamp)";
    return dialog.ToolTipAt(lamp.center());
  }
  static constexpr int kNetClientsElement = 106;
};

TEST_F(RecorderProgramMessages, ServerRecordsCountOnlyFromTheServer) {
  Prepare(16);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "RelayCount", 4));
  win::Endpoint server(kServerTitle, [](const win::Message&) -> win::LRESULT { return 1; });
  ASSERT_TRUE(server.IsValid());
  CRecorderDlg dialog(0, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));

  const std::string clients = "10.0.0.5, 10.0.0.9";
  const auto list = std::as_bytes(std::span(clients));
  struct Attempt {
    const char* sender;
    win::LRESULT taken;
  } attempts[] = {{"winmsg", 0}, {"RemoteGate", 1}};
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.sender);
    EXPECT_EQ(Send(a.sender, to_recorder::CDS_CLIENT_LIST, list), a.taken);
    EXPECT_EQ(LampLit(dialog), a.taken == 1);
    EXPECT_EQ(LampTip(dialog), a.taken == 1 ? clients : GetSkinText(kNetClientsElement + 1000));
    EXPECT_EQ(dialog.core().engine().heartbeatTick() != 0, a.taken == 1);
    EXPECT_EQ(Send(a.sender, to_recorder::CDS_REMOTE_COMMAND, Command(kRemoteMuteCamera, 3)), a.taken);
    EXPECT_EQ(dialog.core().notices().cameraMask(), a.taken == 1 ? 1u << 3 : 0u);
    EXPECT_EQ(Send(a.sender, to_recorder::CDS_REMOTE_COMMAND, Command(kRemoteRelayOn, 1)), a.taken);
  }
  EXPECT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0002\n"; }, 3000));
  EXPECT_EQ(Send("RemoteGate", to_recorder::CDS_REMOTE_COMMAND, Command(kRemoteRelayOn, 4)), 0);
  EXPECT_EQ(Send("RemoteGate", to_recorder::CDS_REMOTE_COMMAND, Command(kRemoteRelayOff, 1)), 1);
  EXPECT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0000\n"; }, 3000));
  std::vector<std::byte> spot = Command(kRemoteSpot, 5);
  const uint32_t dwell = 45000;
  std::memcpy(spot.data() + 4, &dwell, sizeof dwell);
  EXPECT_EQ(Send("RemoteGate", to_recorder::CDS_REMOTE_COMMAND, spot), 1);
  EXPECT_NE(SimControl("status").find("spot=5"), std::string::npos) << SimControl("status");

  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-network-clients.png").string())));
  // Hovering over the lamp shows the list: the tooltip drawn where it shows.
  QRect lamp;
  ASSERT_TRUE(facekit::GetItemRect(kNetClientsElement, lamp));
  QHelpEvent hover(QEvent::ToolTip, lamp.center(), dialog.mapToGlobal(lamp.center()));
  QApplication::sendEvent(&dialog, &hover);
  QWidget* tip = nullptr;
  PumpUntil(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        return tip != nullptr;
      },
      2000);
  ASSERT_NE(tip, nullptr);
  QImage withTip = dialog.grab().toImage();
  {
    QPainter painter(&withTip);
    painter.drawImage(dialog.mapFromGlobal(tip->pos()), tip->grab().toImage());
  }
  ASSERT_TRUE(withTip.save(
      QString::fromStdString((folder / "recorder-network-clients-tooltip.png").string())));
  QToolTip::hideText();
  EXPECT_EQ(Send("RemoteGate", to_recorder::CDS_CLIENT_LIST, {}), 1);
  EXPECT_FALSE(LampLit(dialog));
  EXPECT_EQ(LampTip(dialog), GetSkinText(kNetClientsElement + 1000));  // the lamp's own text

  // Camera 2's view is highlighted for one second, then its timer clears it.
  ASSERT_TRUE(win::PostMessage("DVR", WM_HIGHLIGHT_CAMERA, 2, 1).ok());
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().view(2)->highlighted(); }, 2000));
  EXPECT_FALSE(dialog.core().view(3)->highlighted());
  ASSERT_TRUE(dialog.grab().toImage().save(
      QString::fromStdString((folder / "recorder-highlight-camera-2.png").string())));
  EXPECT_TRUE(PumpUntil([&] { return !dialog.core().view(2)->highlighted(); }, 3000));
  ASSERT_TRUE(win::PostMessage("DVR", WM_HIGHLIGHT_CAMERA, 16, 1).ok());  // no such camera
  PumpUntil([] { return false; }, 100);

  dialog.ExitAndClose(0);
}

// A text-link record of kind 2 for camera 5 starts the playback program at
// its time (with the user only when that user may search); once it runs,
// the next one reaches it as the 16-character jump text.
TEST_F(RecorderProgramMessages, TextLinkOpensThePlaybackProgram) {
  Prepare(16);
  const int port = 20000 + static_cast<int>(::getpid() % 20000);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "ExternalPort", port));
  const std::filesystem::path programs = root_ / "programs";
  std::filesystem::create_directories(programs);
  std::filesystem::copy_file(win::ProgramFolder() / "sibling_standin", programs / "Replay");
  CRecorderDlg dialog(0, TestBin());
  dialog.core().engine().siblings().SetFolder(programs);
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));

  const std::string send = "--port " + std::to_string(port) + " --kind 2 --camera 5 --time 2026,12,19,10,5,9";
  EXPECT_EQ(testing::RunTool("ptlsend", send), "");
  const std::filesystem::path args = programs / "Replay.args";
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(args); }, 5000));
  std::vector<std::string> lines;
  std::ifstream in(args);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> expected = {"/d2026121910050905"};
  std::string user;
  dialog.core().config().GetUserName(user);
  if (dialog.core().config().HasRights(dvr::config::RIGHT_SEARCH, true)) expected.push_back("/u" + user);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);

  ASSERT_TRUE(win::FindWindow("DVR Replay"));
  EXPECT_EQ(testing::RunTool("ptlsend", send), "");
  const std::filesystem::path records = programs / "Replay.records";
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(records); }, 5000));
  std::ifstream jump(records);
  std::string record;
  std::getline(jump, record);
  EXPECT_EQ(record, "0 2026121910050905");

  win::PostMessage("DVR Replay", win::WM_CLOSE, 0, 0);
  dialog.ExitAndClose(0);
}

}  // namespace
}  // namespace recorder
