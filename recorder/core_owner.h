#pragma once
// What the recorder core needs of its owner, the main window.

#include <cstdint>

class QWidget;

namespace recorder {

class CoreOwner {
 public:
  virtual ~CoreOwner() = default;
  // A notice of the core, on the user-interface thread (SendMessage).
  virtual intptr_t OnCoreNotice(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // The window the core lives in.
  virtual QWidget* OwnerWindow() = 0;
};

}  // namespace recorder
