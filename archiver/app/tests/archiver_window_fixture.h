#pragma once
// The backup window on a private copy of the three-day recording: its
// options for a test (the built skin, a login that answers at once, a
// private autostart folder), the state file, and the login records.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archiver/app/archiver_dlg.h"
#include "archiver/tests/three_day_recording.h"
#include "common/gatekeep/gatekeep_login.h"
#include "common/records/backup_state.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/win/file_lock.h"
#include "platform/win/message_box.h"

namespace archiver {

inline std::optional<int> StateFile() {
  const auto text = win::ReadWholeFile(win::RunDirectory() / dvr::records::kBackupStateFile);
  return text ? dvr::records::ParseBackupState(*text) : std::nullopt;
}

// A login of an account with (or without) the backup right.
inline std::function<int(dvr::gatekeep::USERINFO*)> LoginWithRight(bool right = true) {
  return [right](dvr::gatekeep::USERINFO* user) {
    user->rights[dvr::config::POS_EXPORT] = right ? 1 : 0;
    return dvr::gatekeep::kLoginAccepted;
  };
}

// The message boxes shown, answered with `answer`.
struct Boxes {
  explicit Boxes(int answer = win::IDOK) {
    win::SetMessageBoxPresenter([this, answer](std::string_view text, std::string_view caption, win::UINT) {
      shown.push_back({std::string(text), std::string(caption)});
      return std::optional<int>(answer);
    });
  }
  ~Boxes() { win::SetMessageBoxPresenter({}); }
  std::vector<std::pair<std::string, std::string>> shown;
};

class ArchiverWindow : public testing::ThreeDayCopyTest {
 protected:
  ArchiverOptions Options(std::function<int(dvr::gatekeep::USERINFO*)> login) {
    ArchiverOptions options;
    options.hidden = true;
    options.login = std::move(login);
    options.skinFolder = shell::testing::TestBin() / "skin";
    options.systemAutoStart = target_ / "system-autostart";
    return options;
  }
  // build/artefacts, for the pictures of the window.
  static std::filesystem::path Artefacts() {
    const std::filesystem::path folder = shell::testing::TestBin().parent_path() / "artefacts";
    std::filesystem::create_directories(folder);
    return folder;
  }
};

}  // namespace archiver
