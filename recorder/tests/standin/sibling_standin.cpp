// A stand-in for a program the recorder starts: copied under the program's
// name, it registers the window of that program ("Replay" registers
// "DVR Replay"), writes its process id and arguments, one a line, to
// <itself>.args, and on WM_CLOSE appends a line to <itself>.closed and ends.
// Every WM_COPYDATA record is appended as "<dwData> <text>" to <itself>.records
// and kept whole, the n-th (from 1) as <itself>.record-<n>-<dwData>.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/winmsg.h"

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::string title = self.filename().string();
  if (title == "Replay") title = "DVR Replay";
  bool closed = false;
  int records = 0;
  win::Endpoint endpoint(title, [&](const win::Message& m) -> win::LRESULT {
    if (m.message == win::WM_CLOSE) {
      std::ofstream(self.string() + ".closed", std::ios::app) << "closed\n";
      closed = true;
    } else if (m.message == win::WM_COPYDATA) {
      std::ofstream(self.string() + ".records", std::ios::app)
          << m.dwData << " " << std::string(reinterpret_cast<const char*>(m.data.data()), m.data.size())
          << "\n";
      const std::string whole =
          self.string() + ".record-" + std::to_string(++records) + "-" + std::to_string(m.dwData);
      std::ofstream(whole + ".part", std::ios::binary)
          .write(reinterpret_cast<const char*>(m.data.data()), static_cast<std::streamsize>(m.data.size()));
      std::filesystem::rename(whole + ".part", whole);
    }
    return 1;
  });
  if (!endpoint.IsValid()) return 1;
  {
    std::ofstream out(self.string() + ".args.part");
    out << ::getpid() << "\n";
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  }
  std::filesystem::rename(self.string() + ".args.part", self.string() + ".args");
  while (!closed) endpoint.WaitAndDispatch(100);
  return 0;
}
