#pragma once
// The tooltip of a skinned control of the recorder's windows: the skin text
// of its element + 1000.
//
// User-interface thread.

#include <string>

namespace recorder {

// Skin text element + 1000; empty when the skin has none.
std::string ElementTooltip(int element);

}  // namespace recorder
