// Stands in for a packaged player: writes its arguments, its working folder
// and its open descriptors to $UNPACKER_TEST_RECORD (one a line: "arg ...",
// "cwd ...", "fd ..."), then waits until the file "<record>.release" exists.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const char* record = std::getenv("UNPACKER_TEST_RECORD");
  if (!record) return 3;
  std::string lines;
  for (int i = 1; i < argc; ++i) lines += std::string("arg ") + argv[i] + "\n";
  char cwd[4096] = {};
  if (::getcwd(cwd, sizeof cwd)) lines += std::string("cwd ") + cwd + "\n";
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(fds);
    while (const dirent* e = ::readdir(fds)) {
      if (e->d_name[0] == '.' || std::atoi(e->d_name) == own) continue;
      lines += std::string("fd ") + e->d_name + "\n";
    }
    ::closedir(fds);
  }
  const std::string part = std::string(record) + ".part";
  std::ofstream(part) << lines;
  std::filesystem::rename(part, record);
  const std::filesystem::path release = std::string(record) + ".release";
  while (!std::filesystem::exists(release))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
