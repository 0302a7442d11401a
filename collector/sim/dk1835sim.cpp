// dk1835sim: a DK1835 access controller on the master side of a
// pseudo-terminal, for trying the capture program without the device. It
// answers each poll 'Y' with a lone 'Z'; once polled it sends the records
// it was given, one every 1.5 s (one per read window of the capture
// program), and then keeps answering until SIGINT or SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/program_help.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "dk1835sim",
    .usage = R"(usage: dk1835sim [--link PATH] [--record HEX]... [--example A|B]...

Opens a pseudo-terminal and prints the name of its terminal side (give it
to the capture program as the Device of a COM key with DeviceType 27).
Each 'Y' the program sends is answered with a lone 'Z'; after the first,
the records are sent one every 1.5 s.

  --link PATH     also make PATH a symbolic link to the terminal
  --record HEX    a record's bytes 12 to 19 as 16 hexadecimal digits:
                  month, day, hour, minute (BCD; the hour's bit 5 PM, bit 6
                  granted), type, number low, number high, relay byte
  --example A|B   the worked records: A an APB entry, B a directory entry
  --help, -h      this text
)",
    .exitCodes = "0 stopped by a signal, 1 no terminal, 2 bad usage.\n"};

using Record = std::array<uint8_t, 22>;

// A signal handler may portably write only an object of this kind; the main loop tests it on each
// pass.
volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

// Fills bytes 12 to 19 and leaves the rest 0: hex starting "0620" sets byte 12 to 0x06 and byte 13
// to 0x20. On a bad text the record is left untouched.
bool ParseRecord(const std::string& hex, Record& record) {
  // Checking the digits first means std::stoi cannot throw below.
  if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  record = {};
  for (size_t i = 0; i < 8; ++i)
    record[12 + i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Record> records;
  std::string link;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (dvr::IsHelpArgument(option)) return dvr::PrintHelp(kHelp);
    // An option given last, without its value, falls through to the unknown-argument exit.
    if ((option == "--record" || option == "--example" || option == "--link") && i + 1 < argc) {
      const std::string value = argv[++i];
      Record record;
      if (option == "--link") {
        link = value;
      } else if (option == "--example" && (value == "A" || value == "B")) {
        // In A the hour byte 0x63 has bits 6 and 5 set over BCD 03, a granted entry at 3:48 PM. In
        // B 0x52 has only bit 6 over BCD 12, granted at 12:05 AM. The number bytes 25 19, low
        // first, read 1925 in both.
        ParseRecord(value == "A" ? "0620634822251900" : "12315205002519FD", record);
        records.push_back(record);
      } else if (option == "--record" && ParseRecord(value, record)) {
        records.push_back(record);
      } else {
        return dvr::UnknownArgument(kHelp.name, value);
      }
      continue;
    }
    return dvr::UnknownArgument(kHelp.name, option);
  }

  // The terminal side stays open here for the whole run, so the master sees no hang-up when the
  // capture program closes or reopens it.
  int master = -1, slave = -1;
  char name[128] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::perror("dk1835sim: openpty");
    return 1;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  // Raw mode turns off echo and character translation; otherwise the answers could come back as
  // input and record bytes could be altered.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  if (!link.empty()) {
    std::error_code ignored;
    // create_symlink throws when the path exists, so a link left by an earlier run is removed
    // first.
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(name, link);
  }
  ::signal(SIGINT, OnStop);
  ::signal(SIGTERM, OnStop);
  std::printf("%s\n", name);
  // Output to a pipe is buffered, so without the flush a script waiting for the name would not get
  // it yet.
  std::fflush(stdout);

  bool polled = false;
  size_t next = 0;
  while (!g_stop) {
    pollfd in{master, POLLIN, 0};
    // The timeout doubles as the record clock: with records pending, one is due after 1.5 s
    // without input. Otherwise the wait is 500 ms, which bounds the delay when a signal arrives
    // just before poll.
    const int ready = ::poll(&in, 1, polled && next < records.size() ? 1500 : 500);
    if (ready > 0 && (in.revents & POLLIN)) {
      char bytes[256];
      const ssize_t n = ::read(master, bytes, sizeof bytes);
      // Several 'Y' bytes that arrive in one read get a single 'Z'.
      if (n > 0 && std::memchr(bytes, 'Y', size_t(n))) {
        polled = true;
        if (::write(master, "Z", 1) != 1) std::perror("dk1835sim: answer");
      }
      continue;
    }
    // Only a real timeout sends a record; a poll interrupted by a signal returns -1 and must not
    // send one early.
    if (ready == 0 && polled && next < records.size()) {
      if (::write(master, records[next].data(), records[next].size()) !=
          static_cast<ssize_t>(records[next].size()))
        std::perror("dk1835sim: record");
      // Moves on even after a failed write, so a record is not tried twice.
      ++next;
    }
  }
  // The terminal's name goes away with the descriptors, which would leave the link pointing at
  // nothing.
  if (!link.empty()) std::filesystem::remove(link);
  ::close(slave);
  ::close(master);
  return 0;
}
