/*
 * Composes the whole text in memory, then puts it in place through a temporary file and a rename,
 * so that a reader finds either the former file or the complete new one. The sections and keys are
 * those CScreenLayout::Load reads, so both sides must change together.
 */
#include "recorder/channel/position_file.h"

#include <fstream>
#include <string>

#include "platform/boards/surfsim/surface_cells.h"

namespace channel {

bool WriteDefaultPositionFile(const std::filesystem::path& file, const Rect& small,
                              const Rect& large, const Rect& full) {
  static constexpr const char* kSizes[] = {"SMALL", "LARGE", "FULL"};
  const Rect screens[] = {small, large, full};
  std::string text = "[GENERAL]\n";
  for (int s = 0; s < 3; ++s) {
    const Rect& r = screens[s];
    const std::string word = kSizes[s];
    text += word + "_X=" + std::to_string(r.left) + "\n";
    text += word + "_Y=" + std::to_string(r.top) + "\n";
    text += word + "_SIZE=" + std::to_string(r.right - r.left) + ", " +
            std::to_string(r.bottom - r.top) + "\n";
  }
  for (int index = 0; index < CScreenLayout::kSplitCount; ++index) {
    const int split = CScreenLayout::SplitAt(index);
    text += "\n[SCREEN" + std::to_string(split) + "]\n";
    for (int s = 0; s < 3; ++s) {
      const int width = screens[s].right - screens[s].left;
      const int height = screens[s].bottom - screens[s].top;
      const std::string word = kSizes[s];
      for (int cell = 0; cell < split; ++cell) {
        // Only the width and height go in, not the corner, which keeps the cells relative to it.
        // Key numbers start at 1: cell 0 of the small screen is SMALL_SCR1.
        const tagSURF_RECT c = surfsim::CellOf(split, cell, width, height);
        text += word + "_SCR" + std::to_string(cell + 1) + "=" + std::to_string(c.left) + ", " +
                std::to_string(c.top) + ", " + std::to_string(c.right) + ", " +
                std::to_string(c.bottom) + "\n";
      }
      text += word + "_OFFSET=0, 0\n";
    }
  }
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // The stream's scope has ended, so the file is closed before it is renamed. The error-code form
  // reports a failure without throwing.
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

}  // namespace channel
