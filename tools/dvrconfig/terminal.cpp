#include "tools/dvrconfig/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace dvrconfig {

std::optional<std::string> ReadHiddenValue(const char* envName, const std::string& prompt,
                                           std::ostream& err) {
  if (const char* env = std::getenv(envName)) return std::string(env);
  FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) {
    err << "dvrconfig: no value: set " << envName << " or run on a terminal\n";
    return std::nullopt;
  }
  int fd = fileno(tty);
  termios saved{};
  bool echoOff = tcgetattr(fd, &saved) == 0;
  if (echoOff) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  auto ask = [tty](const char* prompt) {
    std::fputs(prompt, tty);
    std::fflush(tty);
    char buffer[256] = {};
    std::string line = std::fgets(buffer, sizeof buffer, tty) ? buffer : "";
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::fputs("\n", tty);
    return line;
  };
  std::string first = ask((prompt + ": ").c_str());
  std::string second = ask((prompt + " again: ").c_str());
  if (echoOff) tcsetattr(fd, TCSAFLUSH, &saved);
  std::fclose(tty);
  if (first != second) {
    err << "dvrconfig: the two entries differ\n";
    return std::nullopt;
  }
  return first;
}

}  // namespace dvrconfig
