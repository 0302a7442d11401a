/*
 * Collects complaint lines about one settings file. Each line is built whole, path included, when
 * it is added, so Reset must name the file before the first Add or AddFile.
 */
#include "common/config/setting_problems.h"

namespace dvr::config {

void SettingProblems::Reset(std::filesystem::path file) {
  file_ = std::move(file);
  lines_.clear();
}

void SettingProblems::Add(std::string_view section, std::string_view key,
                          std::string_view reason) {
  lines_.push_back(file_.string() + ": [" + std::string(section) + "] " + std::string(key) +
                   ": " + std::string(reason));
}

void SettingProblems::AddFile(std::string_view reason) {
  lines_.push_back(file_.string() + ": " + std::string(reason));
}

std::string SettingProblems::Text() const {
  std::string text;
  // Empty text marks the first line.
  for (const std::string& line : lines_) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace dvr::config
