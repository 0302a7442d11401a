#pragma once
// A fresh system folder prepared as a first run leaves it, the skin of the
// build loaded, and a Qt application for the windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "common/shell/tests/qt_test_app.h"
#include "platform/facekit/facekit.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/channel/channel_view.h"
#include "recorder/first_run.h"

namespace recorder::testing {

using shell::testing::App;
using shell::testing::PumpUntil;
using shell::testing::TestBin;

// The view has drawn a picture of its camera into its cell.
inline bool ShowsPicture(channel::CChannelView* view) {
  return view != nullptr && view->recorder().displayStatus() == channel::kStatusPicture &&
         !view->CellPicture().isNull();
}

// Views 0 .. count - 1 (as `viewOf` gives them) all show pictures.
inline bool FirstViewsShowPictures(int count,
                                   const std::function<channel::CChannelView*(int)>& viewOf) {
  for (int camera = 0; camera < count; ++camera)
    if (!ShowsPicture(viewOf(camera))) return false;
  return true;
}

// Keeps a picture of the window under build/artefacts, to be looked at.
inline bool SaveArtefact(QWidget& window, const std::string& name) {
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  return window.grab().toImage().save(QString::fromStdString((folder / name).string()));
}

class RecorderTest : public win::testing::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    App();
    ASSERT_GE(facekit::LoadSkin(TestBin() / "skin" / "MainSkin.ini"), 1);
  }
  void Prepare(int cameras) {
    ASSERT_EQ(PrepareSystemFolder({.cameras = cameras}, "secret"), FirstRunResult::kCreated);
  }
};

}  // namespace recorder::testing
