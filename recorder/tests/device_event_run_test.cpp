// A device's event code sent over the text link (ptlsend) runs the action
// of its type's EVENT_DATA section from a fixture devmap.ini and
// DV/devtype5.ini: code 2 pulses relay 1; code 0 and a code above LEN run
// nothing. The event that ran is in the log, under "other"
// (switched on by the last LogOption flag).
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "common/config/config_file.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::RunTool;
using testing::SimControl;
using testing::TestBin;

class RecorderDeviceEvents : public testing::RecorderTest {};

TEST_F(RecorderDeviceEvents, ADeviceCodeRunsItsTypesActionAndOtherCodesNothing) {
  Prepare(4);
  const int port = 20000 + static_cast<int>((::getpid() + 7919) % 20000);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "ExternalPort", port));
  ASSERT_TRUE(dvr::config::ConfigFile().WriteString("System", "LogOption", "1,1,1,1,1,1,1"));
  const std::filesystem::path programs = root_ / "programs";
  std::filesystem::create_directories(programs / "DV");
  std::ofstream(programs / "devmap.ini") << "[TYPES]\nLEN=1\nTYPE1=5\n";
  std::ofstream(programs / "DV" / "devtype5.ini")
      << "[EVENT]\nLEN=2\n[EVENT_DATA_1]\nRelayValue=1\nRelayDelay=1000\n"
         "[EVENT_DATA_2]\nRelayValue=2\nRelayDelay=1000\n";
  CRecorderDlg dialog(0, TestBin());
  dialog.core().engine().LoadDeviceTypes(programs);
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  ASSERT_TRUE(PumpUntil([&] { return dialog.core().running(); }, 3000));

  const std::string send = "--port " + std::to_string(port) + " --device 5 --camera 0 --text sale";
  for (const char* code : {"0", "3"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(RunTool("ptlsend", send + " --event " + code), "");
    PumpUntil([] { return false; }, 700);
    EXPECT_EQ(SimControl("relays"), "OK 0x0000\n");
  }
  EXPECT_EQ(RunTool("ptlsend", send + " --event 2"), "");
  EXPECT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0002\n"; }, 3000));
  EXPECT_TRUE(PumpUntil([] { return SimControl("relays") == "OK 0x0000\n"; }, 3000));
  dialog.ExitAndClose(0);

  const std::string log = RunTool("dvrlog", "'C:\\RecorderLog.dat'");
  EXPECT_NE(log.find("type=107 mask=0x00000001 sub=2 origin=2 text=Device 5 Event 2"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Event 0"), std::string::npos) << log;
  EXPECT_EQ(log.find("Event 3"), std::string::npos) << log;
}

}  // namespace
}  // namespace recorder
