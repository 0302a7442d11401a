#pragma once
// The Windows virtual-key code of a Qt key: the codes the shortcut file
// speaks of and the desktop's keyboard filter decides on. One table for
// the recorder; 0 for a key it does not know.

namespace recorder {

int VirtualKeyOf(int qtKey);

}  // namespace recorder
