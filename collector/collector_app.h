#pragma once
// The capture program's application object: one copy per system folder,
// the central-station flag ([CMS] USECMS of halvane.dat) read at the start,
// and the hidden frame "Collector".

#include <memory>

#include "collector/collector_frame.h"
#include "common/shell/shell_app.h"

namespace collector {

class CCollectorApp : public shell::CShellApp {
 public:
  CCollectorApp();
  ~CCollectorApp() override;

  bool useCms() const { return useCms_; }

 protected:
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  bool useCms_ = false;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace collector
