#pragma once
// What a program found wrong in a settings file while reading it: a value
// that is not a number or lies outside its limits, a file that cannot be
// read or lacks the section every program needs. Each entry names the file,
// the key and what was done instead, so that the person who wrote the value
// can find and mend it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dvr::config {

class SettingProblems {
 public:
  // Forgets every entry; later entries name `file`.
  void Reset(std::filesystem::path file);

  // A problem of one key: "<file>: [<section>] <key>: <reason>".
  void Add(std::string_view section, std::string_view key, std::string_view reason);
  // A problem of the whole file: "<file>: <reason>".
  void AddFile(std::string_view reason);

  bool empty() const { return lines_.empty(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines joined by newlines.
  std::string Text() const;

 private:
  std::filesystem::path file_;
  std::vector<std::string> lines_;
};

}  // namespace dvr::config
