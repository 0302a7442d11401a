/*
 * Brings the log viewer up and takes it down. InitInstance keeps a fixed order: mode, login skin,
 * login, document, first load, window; if the skin or the login fails, it returns before a
 * document exists. The mode goes into the skin file and also decides whether the recorder's log is
 * offered to the first load.
 */
#include "journal/journal_app.h"

#include <QTimer>
#include <cstdio>

#include "common/config/config_store.h"
#include "common/gatekeep/dialog/gatekeep_dialog.h"
#include "common/shell/window_picture.h"
#include "journal/journal_doc.h"
#include "journal/main_frame.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace journal {

int ReadMode(const std::filesystem::path& programFolder) {
  return win::GetPrivateProfileInt("SEL_PROGRAM", "SelInfo", 0, programFolder / "LogInfo.ini");
}

std::filesystem::path SystemLogFile() {
  dvr::config::CConfigStore store;
  store.SetFilePath("halvane.dat");
  store.LoadSystem();
  const std::string_view logFile(store.GetSystemRecord()->logFile);
  // logFile only views text held by the store, so the store must live until the path has been
  // made.
  return win::ToNativePath(logFile.empty() ? "C:\\RecorderLog.dat" : logFile);
}

CJournalApp::CJournalApp(JournalOptions options)
    : CShellApp({.name = "Journal", .singleInstance = true, .bringForwardTitle = "Chronicle",
                 .alreadyRunningText = {}}),
      options_(std::move(options)) {}

// Defaulted here and not in the header, because unique_ptr needs the complete CJournalDoc and
// CMainFrame to delete them.
CJournalApp::~CJournalApp() = default;

bool CJournalApp::InitInstance() {
  const std::filesystem::path programs = win::ProgramFolder();
  const std::filesystem::path skinFolder = CSkinFile::ProgramSkinFolder();
  const int mode = ReadMode(programs);
  // Every mode logs in: the log's players and the station's sites (their
  // logins go to the remote player) are for a user with the search right.
  dvr::gatekeep::USERINFO user{};
  auto message = [](int number) { win::MessageBox(facekit::GetMessageText(number), "Journal"); };
  if (!LoadLoginSkin(skinFolder, message)) return false;
  const LoginSeams seams{
      .dialog = [](dvr::gatekeep::USERINFO* info) { return dvr::gatekeep::CGatekeepEx().DoModal(info); },
      .message = message};
  if (!RunLogin(seams, user)) return false;
  const auto& command = options_.command;
  doc_ = std::make_unique<CJournalDoc>(CSkinFile(skinFolder, mode), AccessText(command.access));
  // A missing folder or file name becomes an empty text; LoadInitial uses the pair only if both
  // are filled.
  doc_->LoadInitial(command.folder.value_or(""), command.fileName.value_or(""),
                    mode == kLogMode ? SystemLogFile() : std::filesystem::path());
  frame_ = std::make_unique<CMainFrame>(*doc_, user, programs);
  frame_->show();
  std::fprintf(stderr, "Journal: up in %s mode, %d records of %zu types from %s\n",
               mode == kLogMode ? "log" : "event", doc_->store().GetTotal(),
               doc_->store().GetGroups().size(), doc_->store().GetPath().c_str());
  // The delay lets the event loop run and paint the window first. With frame_ as the context
  // object, the timer does nothing if the window is gone by then.
  if (!options_.grabFile.empty())
    QTimer::singleShot(200, frame_.get(), [this] {
      shell::SaveWindowPicture(*frame_, options_.grabFile);
    });
  return true;
}

int CJournalApp::ExitInstance() {
  // The window was built on *doc_, so it has to be destroyed before the document.
  frame_.reset();
  doc_.reset();
  return 0;
}

}  // namespace journal
