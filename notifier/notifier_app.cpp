/*
 * Ties the main frame to the application's life: InitInstance creates it and reports whether it
 * could start, and ExitInstance destroys it, which stops its workers.
 */
#include "notifier/notifier_app.h"

#include "common/records/program_records.h"
#include "notifier/notifier_frame.h"

namespace notifier {

namespace {
shell::AppTraits Traits() {
  shell::AppTraits traits;
  traits.name = dvr::records::kNotifierTitle;
  return traits;
}
}  // namespace

CNotifierApp::CNotifierApp() : CShellApp(Traits()) {}
// Defined here because destroying frame_ needs the complete frame type, which the header only
// declares.
CNotifierApp::~CNotifierApp() = default;

bool CNotifierApp::InitInstance() {
  frame_ = std::make_unique<CNotifierMainFrame>();
  return frame_->Create();
}

int CNotifierApp::ExitInstance() {
  frame_.reset();
  return 0;
}

}  // namespace notifier
