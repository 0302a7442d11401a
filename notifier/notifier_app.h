#pragma once
// The notifier's application object: one instance per system folder and its
// hidden main frame.

#include <memory>

#include "common/shell/shell_app.h"

namespace notifier {

class CNotifierMainFrame;

class CNotifierApp : public shell::CShellApp {
 public:
  CNotifierApp();
  ~CNotifierApp() override;

 protected:
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  std::unique_ptr<CNotifierMainFrame> frame_;
};

}  // namespace notifier
