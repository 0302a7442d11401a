#pragma once
// CJournalApp: the log viewer's program. One copy runs (the mutex
// "Journal"); the mode comes from "LogInfo.ini" beside the program
// ([SEL_PROGRAM] SelInfo: 0 event mode, 2 log mode). The login skin is
// loaded and the user logs in first, in either mode; the "/A" access text
// only filters what the tree and the lists show, the rights are the login's.

#include <filesystem>
#include <memory>
#include <string>

#include "common/records/program_arguments.h"
#include "common/shell/shell_app.h"
#include "journal/journal_login.h"

namespace journal {

class CJournalDoc;
class CMainFrame;

struct JournalOptions {
  dvr::records::JournalCommand command;
  std::string grabFile;
};

// SelInfo of the mode file, 0 when it is missing.
int ReadMode(const std::filesystem::path& programFolder);
// The recorder's log: LogFile of halvane.dat in the system folder; an empty
// or missing value is "C:\RecorderLog.dat".
std::filesystem::path SystemLogFile();

class CJournalApp : public shell::CShellApp {
 public:
  explicit CJournalApp(JournalOptions options);
  ~CJournalApp() override;

 protected:
  bool InitInstance() override;
  // The window and the store end while the Qt application still runs.
  int ExitInstance() override;

 private:
  JournalOptions options_;
  std::unique_ptr<CJournalDoc> doc_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace journal
