/*
 * Finds tooltips by element number: 107 reads text 1107, 0 gives none.
 */
#include "recorder/ui/control_hints.h"

#include "recorder/skin_text.h"

namespace recorder {

std::string ElementTooltip(int element) {
  return element > 0 ? GetSkinText(element + 1000) : std::string();
}

}  // namespace recorder
