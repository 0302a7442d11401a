#pragma once
// The panels of the main window that are not built yet, with the operations
// the main window calls on them: the tools panel and the image-processing
// panel (no buttons of their own yet).

#include "replay/ui/skin_panel.h"

namespace replay {

class CToolsPanel : public CPlainPanel {};
class CImagePanel : public CPlainPanel {};

}  // namespace replay
