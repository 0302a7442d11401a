#pragma once
// CEventLog: the recorder's event log, kept as a local file with one text
// line a record ("YYYY-MM-DD hh:mm:ss <type> <camera mask> <sub-kind> <text>").

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

class CEventLog {
 public:
  ~CEventLog();
  // Opens (creating) the file named Windows-style; false when it cannot be.
  bool Open(std::string_view path, int sizeLimit);
  void Close();
  bool IsOpen() const;
  bool Write(int type, uint32_t cameraMask, int subKind, std::string_view text);
  const std::filesystem::path& path() const { return path_; }

 private:
  mutable std::mutex lock_;
  std::filesystem::path path_;
  int fd_ = -1;
};
