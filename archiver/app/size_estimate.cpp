/*
 * Builds the text that tells how large a backup will be, putting the total, the folder count and
 * the limit each into its own skin text.
 */
#include "archiver/app/size_estimate.h"

#include <cstring>

#include "archiver/volume_groups.h"

namespace archiver {

std::string FormatSkinNumber(const std::string& text, int64_t value) {
  std::string out;
  bool placed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    if (text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Length modifiers, then the conversion.
    size_t j = i + 1;
    while (j < text.size() && std::strchr("lhI64", text[j])) ++j;
    // Only the first conversion takes the value: "%I64d MB" with 193 gives "193 MB". A later one,
    // or one with a width such as "%5d", falls through, and its '%' is copied like plain text.
    if (!placed && j < text.size() && std::strchr("diu", text[j])) {
      out += std::to_string(value);
      placed = true;
      i = j;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string SizeEstimateMessage(const EstimateTexts& texts, uint64_t totalMB, bool limitOption, uint64_t limitMB) {
  if (totalMB == 0) return {};
  if (!limitOption) return texts.size + " " + std::to_string(totalMB) + " MB";
  const uint64_t limit = limitMB == 0 ? 1 : limitMB;
  return FormatSkinNumber(texts.sizeFormat, int64_t(totalMB)) + " \r\n\r\n" +
         FormatSkinNumber(texts.folders, int64_t(EstimatedFolders(totalMB, limit))) + " \r\n\r\n" +
         FormatSkinNumber(texts.limit, int64_t(limit));
}

}  // namespace archiver
