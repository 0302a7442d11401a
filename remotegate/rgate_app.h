#pragma once
// The network server's application object: one instance per system folder,
// the hidden main frame, and no crash log of its own.

#include <memory>

#include "common/shell/shell_app.h"

namespace rgate {

class CRGateMainFrame;

class CRemoteGateApp : public shell::CShellApp {
 public:
  CRemoteGateApp();
  ~CRemoteGateApp() override;

 protected:
  bool InitInstance() override;
  int ExitInstance() override;
  void OnCrash(std::string_view) override {}  // the text is discarded

 private:
  std::unique_ptr<CRGateMainFrame> frame_;
};

}  // namespace rgate
