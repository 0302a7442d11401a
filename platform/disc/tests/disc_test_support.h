#pragma once
// Helpers of the disc layer's tests: small source trees and images read back
// with osirrox (xorriso), through their Joliet names.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace disc::testing {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A command's exit status, its output to `output` when given.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Extracts the whole image into `folder` from its Joliet tree; true when
// osirrox succeeded.
inline bool ExtractImage(const fs::path& image, const fs::path& folder) {
  std::string output;
  const int status = RunCommand(
      "osirrox -rockridge off -joliet on -indev " + Quoted(image) + " -extract / " + Quoted(folder),
      &output);
  if (status != 0) ADD_FAILURE() << output;
  return status == 0;
}

}  // namespace disc::testing
