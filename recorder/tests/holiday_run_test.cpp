// A holiday of the running recorder: the camera whose holiday hours say "no
// recording" stores nothing while the others record as their week says.
#include <cstdio>
#include <string>

#include "common/config/config_file.h"
#include "platform/win/systime.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorded_frames.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::TestBin;

// Runs the whole recorder on a settings file that makes today a holiday for one of four cameras,
// then reads the recordings back from disk. The settings go in before the dialog starts, and the
// dialog is closed before the database is searched.
class RecorderHoliday : public testing::RecorderTest {};

TEST_F(RecorderHoliday, NoRecordingHoursStoreNothingOfThatCamera) {
  Prepare(4);
  const win::SYSTEMTIME today = win::GetLocalTime();
  char date[24];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.wYear, today.wMonth, today.wDay);
  std::string offAllDay;
  // Gives "0,0,...,0", one value for each of the 24 hours; hour 0 goes without the comma, so the
  // list has no empty entry.
  for (int h = 0; h < 24; ++h) offAllDay += h == 0 ? "0" : ",0";
  const dvr::config::ConfigFile ini;
  // The settings sections count cameras from 1, so "Camera2" is camera 1 in the engine and the
  // reader.
  ini.WriteInt("Camera2", "Holiday_Count", 1);
  ini.WriteString("Camera2", "Holiday_Data_1", std::string(date) + ":" + offAllDay);

  const win::SYSTEMTIME started = win::GetLocalTime();
  {
    CRecorderDlg dialog(1, TestBin());
    ASSERT_TRUE(dialog.StartUp());
    CRecorderCore& core = dialog.core();
    // Waiting for stored frames shows that recording really ran, so an empty camera 1 below means
    // the holiday and not a failed start.
    ASSERT_TRUE(PumpUntil([&] { return core.running() && core.savedFrames() > 40; }, 8000));
    EXPECT_TRUE(core.engine().holidays().IsHoliday(1));
    EXPECT_FALSE(core.engine().holidays().IsHoliday(0));
    dialog.ExitAndClose(kExitUser);
  }
  recstore::CMP4DB reader;
  ASSERT_EQ(reader.OpenSearchDataBase(), 1);
  EXPECT_FALSE(testing::ReadCamera(reader, 0, started).empty());
  EXPECT_TRUE(testing::ReadCamera(reader, 1, started).empty());
  EXPECT_FALSE(testing::ReadCamera(reader, 2, started).empty());
}

}  // namespace
}  // namespace recorder
