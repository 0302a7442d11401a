#pragma once
// CUnpackerApp: the package extractor. Any number of copies may run, one a
// package; the splash shows while the frame unpacks, then the program waits
// hidden until its player has ended.

#include <memory>

#include "common/shell/shell_app.h"
#include "unpacker/main_frame.h"

namespace unpacker {

class CUnpackerApp : public shell::CShellApp {
 public:
  explicit CUnpackerApp(FrameOptions options);
  ~CUnpackerApp() override;

 protected:
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  FrameOptions options_;
  std::unique_ptr<CMainFrame> frame_;
  int exitCode_ = 0;
};

}  // namespace unpacker
