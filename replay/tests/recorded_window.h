#pragma once
// The main window over the real engine on a private copy of the shared
// recording, for the navigation tests: message boxes are noted (a yes/no
// question is answered with `answer`), and an account that may see camera
// 0 alone can be added.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/config/user_store.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "replay/engine_adapter.h"
#include "replay/replay_login.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/replay_dlg.h"

namespace replay::testing {

class RecordedWindowTest : public PrivateRecordingTest {
 protected:
  void SetUp() override {
    PrivateRecordingTest::SetUp();
    App();
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT type) {
      messages.emplace_back(text);
      return std::optional<int>(type == win::MB_YESNO ? answer : win::IDOK);
    });
  }
  void TearDown() override {
    win::SetMessageBoxPresenter({});
    PrivateRecordingTest::TearDown();
  }
  std::unique_ptr<CReplayDlg> Make(const std::string& user = "admin") {
    ReplayOptions options;
    options.command.user = user;
    options.programFolder = TestBin();
    auto dialog = std::make_unique<CReplayDlg>(std::make_unique<CEngineAdapter>(), options);
    EXPECT_TRUE(dialog->StartUp());
    return dialog;
  }
  bool Said(int text) const {
    return std::find(messages.begin(), messages.end(), facekit::GetSkinText(text)) != messages.end();
  }
  // The account "one" (password "pw") with the search right and camera 0 alone.
  static void AddCameraZeroUser() {
    dvr::config::UserStore users = ReplayUserStore();
    std::vector<std::string> table;
    for (int i = 0; i < users.TotalUser(); ++i) table.push_back(users.Record(i).value_or(""));
    table.push_back("one," + dvr::config::ScramblePassword("pw") + ",0100000000000001,0");
    ASSERT_TRUE(users.WriteTable(table, 1));
  }
  // A folder under build/artefacts for the pictures the tests keep.
  static std::filesystem::path Artefacts() {
    const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
    std::filesystem::create_directories(folder);
    return folder;
  }

  std::vector<std::string> messages;
  int answer = win::IDYES;
};

}  // namespace replay::testing
