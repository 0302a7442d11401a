/*
 * Shows the splash, has the frame unpack the package and start its player, and reports a failed
 * start as exit code 1.
 */
#include "unpacker/unpacker_app.h"

#include "unpacker/unpacker_splash.h"

namespace unpacker {

CUnpackerApp::CUnpackerApp(FrameOptions options)
    : CShellApp({.name = "Unpacker", .singleInstance = false, .bringForwardTitle = {},
                 .alreadyRunningText = {}}),
      options_(std::move(options)) {}

CUnpackerApp::~CUnpackerApp() = default;

bool CUnpackerApp::InitInstance() {
  CUnpackerSplash* splash = CUnpackerSplash::Open();
  frame_ = std::make_unique<CMainFrame>(options_);
  if (frame_->Create(splash)) return true;
  exitCode_ = 1;
  return false;
}

int CUnpackerApp::ExitInstance() {
  // Destroying the frame deletes a work folder that is still there.
  frame_.reset();
  return exitCode_;
}

}  // namespace unpacker
