// Unpacker: the program part of a clip package; unpacks the clip behind it
// and plays it.

#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <vector>

#include "common/program_help.h"
#include "unpacker/unpacker_app.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "Unpacker",
    .usage =
        "usage: PACKAGE (a clip package: this program with the clip behind it)\n"
        "\n"
        "Unpacks the clip into a new private folder (in $XDG_RUNTIME_DIR, else the\n"
        "temporary folder), starts the packaged player on the packaged video and\n"
        "removes the folder once the player has ended. Without a package behind it,\n"
        "it ends at once. A package that fails a check starts nothing and leaves\n"
        "nothing behind; the reason goes to standard error.\n",
    .exitCodes = "0 the clip was played, 1 nothing to play or the package is refused, 2 bad usage.\n"};

// Descriptors our parent left open must not reach the packaged player
// either: each is closed when a program starts.
void MarkInheritedDescriptorsCloseOnExec() {
  DIR* open = ::opendir("/proc/self/fd");
  if (!open) return;
  std::vector<int> fds;
  while (const dirent* e = ::readdir(open))
    if (const int fd = std::atoi(e->d_name); fd > 2 && fd != ::dirfd(open)) fds.push_back(fd);
  ::closedir(open);
  for (const int fd : fds)
    if (const int flags = ::fcntl(fd, F_GETFD); flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (dvr::IsHelpArgument(argv[i])) return dvr::PrintHelp(kHelp);
    return dvr::UnknownArgument(kHelp.name, argv[i]);
  }
  MarkInheritedDescriptorsCloseOnExec();
  // Read before the application may set it to a folder of its own.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  unpacker::FrameOptions options;
  options.runtimeFolder = runtime ? runtime : "";
  return unpacker::CUnpackerApp(std::move(options)).Run(argc, argv);
}
