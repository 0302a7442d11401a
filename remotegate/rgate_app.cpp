/*
 * Supplies the title that marks the single instance and ties the main frame to the run:
 * InitInstance builds it and returns Create's result, ExitInstance destroys it.
 */
#include "remotegate/rgate_app.h"

#include "remotegate/rgate_frame.h"
#include "common/records/rgate_records.h"

namespace rgate {

namespace {
shell::AppTraits Traits() {
  shell::AppTraits traits;
  traits.name = kServerTitle;  // one server per system folder
  return traits;
}
}  // namespace

CRemoteGateApp::CRemoteGateApp() : CShellApp(Traits()) {}
CRemoteGateApp::~CRemoteGateApp() = default;

bool CRemoteGateApp::InitInstance() {
  frame_ = std::make_unique<CRGateMainFrame>();
  return frame_->Create();
}

int CRemoteGateApp::ExitInstance() {
  frame_.reset();
  return 0;
}

}  // namespace rgate
