/*
 * Reads the central-station flag before making the frame, which takes its options at construction;
 * a failed Create becomes the result of the start.
 */
#include "collector/collector_app.h"

namespace collector {
namespace {

shell::AppTraits Traits() {
  shell::AppTraits traits;
  traits.name = kCollectorTitle;
  return traits;
}

}  // namespace

CCollectorApp::CCollectorApp() : CShellApp(Traits()) {}
CCollectorApp::~CCollectorApp() = default;

bool CCollectorApp::InitInstance() {
  useCms_ = ReadUseCms();
  FrameOptions options;
  options.useCms = useCms_;
  frame_ = std::make_unique<CMainFrame>(std::move(options));
  return frame_->Create();
}

int CCollectorApp::ExitInstance() {
  // Destroying the frame here runs its Shutdown if closing has not already done so.
  frame_.reset();
  return 0;
}

}  // namespace collector
