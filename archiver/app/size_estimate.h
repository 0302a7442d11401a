#pragma once
// The size estimate's message from the skin's texts. The texts come from a
// file: a number goes into its first integer conversion ("%d", "%u",
// "%lld", "%I64d", ...) by our own hand, never through printf, and "%%"
// becomes "%"; any other '%' stays as it stands.

#include <cstdint>
#include <string>

namespace archiver {

std::string FormatSkinNumber(const std::string& text, int64_t value);

struct EstimateTexts {
  std::string size;        // without a limit: the text, then the total "%s %I64d MB"
  std::string sizeFormat;  // with a limit: the total
  std::string folders;     // the folder count
  std::string limit;       // the limit
};

// Empty for a total of 0 (nothing is shown). With the limit option three
// lines, blank lines between them; the limit 0 counts as 1.
std::string SizeEstimateMessage(const EstimateTexts& texts, uint64_t totalMB, bool limitOption,
                                uint64_t limitMB);

}  // namespace archiver
