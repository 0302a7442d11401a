#pragma once
// The panels of the main window that are not built yet, with the operations
// the main window calls on them: the split panel, the database-source
// panel, the tools panel and the image-processing panel (no buttons of
// their own yet).

#include "replay/ui/skin_panel.h"

namespace replay {

class CSplitPanel : public CPlainPanel {
 public:
  void SetActive(bool active) { active_ = active; }
  void ShowSelected(int split) { selected_ = split; }
  int selected() const { return selected_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  bool active_ = false, enabled_ = true;
  int selected_ = 1;
};

class CDbSourcePanel : public CPlainPanel {};
class CToolsPanel : public CPlainPanel {};
class CImagePanel : public CPlainPanel {};

}  // namespace replay
