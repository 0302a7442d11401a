/*
 * Applies each status message to the list of rows and hands back the text to log, or nullopt when
 * there is none.
 */
#include "archiver/status_rows.h"

namespace archiver {

std::optional<std::string> CStatusRows::Add(int kind, const std::string& first,
                                            const std::string& second) {
  switch (kind) {
    case 0:
      rows_.push_back({first, {}});
      return first;
    case 1:
      if (rows_.empty()) return std::nullopt;
      rows_.back().status = first;
      if (!second.empty()) rows_.back().camera = second;
      return std::nullopt;
    case 2:
      // With an empty list no row changes, but the text is still logged.
      if (!rows_.empty()) rows_.back().status = first;
      return first;
    case 3:
      rows_.assign(1, {second, {}});
      return first;
    default:
      return std::nullopt;
  }
}

}  // namespace archiver
