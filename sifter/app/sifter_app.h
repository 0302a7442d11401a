#pragma once
// CSifterApp: the search program. One copy runs per program name (Sifter,
// and Sifterm, which the playback program starts): a second start brings
// the window "Motion Sift" forward, tells the recorder ("DVR") and ends.
// Without "/a" on the command line the program ends at once.

#include <string>
#include <vector>

#include "common/shell/shell_app.h"
#include "sifter/app/sifter_dlg.h"

namespace sifter::app {

// Exit codes: 0 closed, 1 another copy runs, 2 no camera mask given.
inline constexpr int kExitNoMask = 2;

class CSifterApp : public shell::CShellApp {
 public:
  CSifterApp(std::string name, std::vector<std::string> args, std::string grabFile = {});

 protected:
  bool InitInstance() override;
  int ExitInstance() override { return exitCode_; }

 private:
  std::vector<std::string> args_;
  std::string grabFile_;
  int exitCode_ = 0;
};

// The program's name as started: the file name without its extension.
std::string ProgramNameOf(const char* argv0);

// After a refused second start: the recorder is told.
void NotifyRecorderOfSecondStart();

}  // namespace sifter::app
