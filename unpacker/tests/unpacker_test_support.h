#pragma once
// What the extractor's tests share: waiting for another process to get
// somewhere, and what a folder holds.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace unpacker::testing {

inline bool WaitFor(const std::function<bool()>& done, int limitMs = 30000) {
  for (int waited = 0; !done(); waited += 20) {
    if (waited >= limitMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Every path below the folder, sorted.
inline std::vector<std::filesystem::path> Listing(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec))
    found.push_back(it->path());
  std::sort(found.begin(), found.end());
  return found;
}

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace unpacker::testing
