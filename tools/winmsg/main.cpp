// winmsg: what the programs see of each other's windows.
//   winmsg list
//   winmsg send TITLE MESSAGE [WPARAM [LPARAM]]
//   winmsg post TITLE MESSAGE [WPARAM [LPARAM]]
//   winmsg copydata TITLE DWDATA (--hex BYTES | --file PATH | --text TEXT)
//   winmsg listen TITLE [--result N] [--count N]
//     (the send, post and copydata lines read on standard input go out
//      from TITLE's endpoint)

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_help.h"
#include "platform/win/private_files.h"
#include "platform/win/winmsg.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "winmsg",
    .usage = R"(usage: winmsg [--timeout MS] [--from NAME] COMMAND ...

Window-message endpoints of the running programs of the system folder, in its
run/ (titles match without regard to case; numbers are decimal or 0x
hexadecimal).

  list                                  live endpoints: title and process id
  send TITLE MESSAGE [WPARAM [LPARAM]]  synchronous private message; prints the result
  post TITLE MESSAGE [WPARAM [LPARAM]]  private message, without waiting
  copydata TITLE DWDATA --hex BYTES     synchronous WM_COPYDATA record from hex digits
  copydata TITLE DWDATA --file PATH     ... from the bytes of a file
  copydata TITLE DWDATA --text TEXT     ... from a text (no terminating zero)
  listen TITLE [--result N] [--count N] register TITLE and print each message that
                                        arrives, answering N (default 0); stops after
                                        --count messages, or on SIGINT or SIGTERM.
                                        Meanwhile each "send", "post" or "copydata"
                                        line on standard input (the commands above,
                                        without "winmsg") goes out from TITLE, so
                                        the listener can stand in for that program

Options:
  --timeout MS   time-out of a synchronous send (default 5000)
  --from NAME    sender name carried with the message (default "winmsg")
)",
    .exitCodes = "0 done, 1 the message could not be delivered, 2 bad usage.\n"};

// Set by the signal handler and tested by Listen's loop. A handler may do very little, so it just
// stores to this type, which the language allows it to write.
volatile sig_atomic_t g_stop = 0;

// Thrown for any mistake in a command. In main it ends the program as a usage error, while
// RunInputLine catches it so that a listener survives a bad line.
struct Usage {
  std::string problem;
};

// Base 0 lets the prefix choose the radix, so 1024 and 0x400 give the same value. The whole text
// must be used up: "twelve" stops the parse at its first letter and throws Usage.
template <typename T>
T Number(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 0);
  // Empty text needs its own test, because the parse then ends at the terminator just as it does
  // after a complete number.
  if (text.empty() || *end != '\0' || errno == ERANGE) {
    unsigned long long u = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno == ERANGE || text[0] == '-')
      throw Usage{"not a number: \"" + text + "\""};
    return static_cast<T>(u);
  }
  return static_cast<T>(value);
}

// Blanks, tabs and colons may separate the digits and are dropped before the pairs are formed:
// "de:ad be" becomes "deadbe" and gives three bytes.
std::vector<std::byte> HexBytes(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ' ' && c != ':' && c != '\t') digits += c;
  if (digits.size() % 2 != 0) throw Usage{"odd number of hex digits"};
  std::vector<std::byte> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    std::string pair = digits.substr(i, 2);
    // Both characters are checked first because stoi stops quietly at the first bad one and would
    // read "0g" as 0. The casts keep negative char values away from isxdigit, which is undefined
    // for them.
    if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pair[1])))
      throw Usage{"not hex: \"" + pair + "\""};
    bytes.push_back(static_cast<std::byte>(std::stoi(pair, nullptr, 16)));
  }
  return bytes;
}

std::vector<std::byte> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file counts as bad usage, so nothing is sent.
  if (!in) throw Usage{"cannot read " + path};
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

const char* StatusText(win::SendStatus status) {
  switch (status) {
    case win::SendStatus::Ok: return "ok";
    case win::SendStatus::NoWindow: return "no such window";
    case win::SendStatus::Timeout: return "no answer within the time-out";
    case win::SendStatus::Refused: return "refused (another user's endpoint or folder)";
    case win::SendStatus::Failed: return "the message could not be delivered";
  }
  // Reached just for a value outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new status lacks a text.
  return "?";
}

// Turns a reply into the exit code, 0 or 1. Results go to standard output and failures to standard
// error, so a script can read the result by itself. A post passes false for printResult, as it
// does not wait for an answer.
int Report(const std::string& title, const win::SendReply& reply, bool printResult) {
  if (!reply.ok()) {
    std::fprintf(stderr, "winmsg: \"%s\": %s\n", title.c_str(), StatusText(reply.status));
    return 1;
  }
  if (printResult) std::printf("%lld\n", static_cast<long long>(reply.result));
  return 0;
}

void PrintMessage(const win::Message& m) {
  std::printf("%s 0x%04X wParam=%llu lParam=%lld", m.posted ? "post" : "send", m.message,
              static_cast<unsigned long long>(m.wParam), static_cast<long long>(m.lParam));
  if (m.message == win::WM_COPYDATA) {
    std::printf(" dwData=%llu bytes=%zu data=", static_cast<unsigned long long>(m.dwData),
                m.data.size());
    // Each byte is printed as two hex digits, so the text "20" shows as 3230.
    for (std::byte b : m.data) std::printf("%02x", static_cast<unsigned>(b));
  }
  std::printf(" from=\"%s\" pid=%d\n", m.sender.c_str(), static_cast<int>(m.senderPid));
  // Standard output into a pipe is buffered in blocks. Without the flush, a program reading the
  // listener's lines would not see a message when it arrives.
  std::fflush(stdout);
}

// Declared ahead because RunInputLine runs the same commands as the command line does.
int SendCommand(const std::vector<std::string>& args, const win::SendOptions& options);

// One line of a listener's input, sent from its own endpoint; a bad line is
// reported and skipped.
void RunInputLine(const std::string& line, const std::string& title) {
  std::vector<std::string> args;
  std::istringstream words(line);
  for (std::string word; words >> word;) args.push_back(word);
  if (args.empty()) return;
  // A --text takes the rest of the line, blanks included.
  if (args[0] == "copydata" && args.size() > 4 && args[3] == "--text") {
    // The word split has already broken the text up, so it is taken again from the raw line. In
    // "copydata Dvr 13 --text two words" the six words are cut back to four and "two words" is
    // added as the fifth. The size test above ensures that some text follows the option.
    const size_t at = line.find("--text");
    args.resize(4);
    args.push_back(line.substr(line.find_first_not_of(' ', at + 6)));
  }
  win::SendOptions options;
  options.sender = title;
  try {
    // The exit code is dropped: a message that could not be delivered has been reported by then,
    // and the listener goes on.
    SendCommand(args, options);
  } catch (const Usage& usage) {
    std::fprintf(stderr, "winmsg: %s\n", usage.problem.c_str());
  }
  std::fflush(stdout);
}

int Listen(const std::string& title, win::LRESULT result, long count) {
  struct sigaction stop {};
  stop.sa_handler = [](int) { g_stop = 1; };
  // Installed before the endpoint is registered, so that a signal ends the loop below and the
  // endpoint is destroyed on the way out, instead of the process being killed at once.
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);

  long seen = 0;
  // The callback holds references to seen and result, so both must outlive the endpoint; seen is
  // declared before it for that reason.
  win::Endpoint endpoint(title, [&](const win::Message& m) {
    PrintMessage(m);
    ++seen;
    return result;
  });
  if (!endpoint.IsValid()) {
    std::fprintf(stderr, "winmsg: cannot register \"%s\"%s\n", title.c_str(),
                 endpoint.error() == win::Endpoint::Error::TitleInUse ? ": the title is in use" : "");
    return 1;
  }
  bool input = true;
  std::string line;
  // A count of zero or less means no limit. Received messages are counted, not the lines sent from
  // standard input.
  while (!g_stop && (count <= 0 || seen < count)) {
    // Built afresh on each turn, so revents starts at zero and stays so when poll fails or is
    // given just the first entry. The limit of 100 ms makes the loop look at g_stop again even if
    // a signal came just before the poll.
    pollfd polled[2] = {{endpoint.WakeFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    ::poll(polled, input ? 2 : 1, 100);
    endpoint.DispatchPending();
    // POLLHUP is tested too, because a closed pipe may report it without POLLIN, and the read must
    // still happen to find the end.
    if (input && (polled[1].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[4096];
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) {
        // From here on poll gets one descriptor; a closed input would otherwise be ready at once
        // on every turn and keep the loop spinning. Read errors are treated like the end.
        input = false;  // the end of the input: go on listening
        continue;
      }
      line.append(buffer, static_cast<size_t>(got));
      // One read may bring several lines or a piece of one. Complete lines are run and erased, and
      // the rest waits for the next read: "send Dvr 0x4" followed by "01" and a newline runs as
      // one command.
      for (size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1)) {
        RunInputLine(line.substr(0, end), title);
      }
    }
  }
  return 0;
}

// send, post and copydata.
int SendCommand(const std::vector<std::string>& args, const win::SendOptions& options) {
  // The caller must pass at least the command word, as args[0] is read unchecked; Run and
  // RunInputLine both turn away an empty list first.
  const std::string& command = args[0];
  auto need = [&](size_t least, size_t most) {
    if (args.size() < least || args.size() > most) throw Usage{"wrong arguments for " + command};
  };
  if (command == "send" || command == "post") {
    // The counts include the command itself: send TITLE MESSAGE makes three, and the two optional
    // parameters make five. Left out, they are sent as 0.
    need(3, 5);
    auto message = Number<win::UINT>(args[2]);
    auto wParam = args.size() > 3 ? Number<win::WPARAM>(args[3]) : 0;
    auto lParam = args.size() > 4 ? Number<win::LPARAM>(args[4]) : 0;
    if (command == "send")
      return Report(args[1], win::SendMessage(args[1], message, wParam, lParam, options), true);
    return Report(args[1], win::PostMessage(args[1], message, wParam, lParam, options), false);
  }
  if (command == "copydata") {
    need(5, 5);
    std::vector<std::byte> data;
    if (args[3] == "--hex")
      data = HexBytes(args[4]);
    else if (args[3] == "--file")
      data = FileBytes(args[4]);
    else if (args[3] == "--text")
      data = std::vector<std::byte>(reinterpret_cast<const std::byte*>(args[4].data()),
                                    reinterpret_cast<const std::byte*>(args[4].data()) + args[4].size());
    else
      throw Usage{"copydata needs --hex, --file or --text"};
    // Checked before the send, so an oversized record is reported as bad usage and not as a failed
    // delivery.
    if (data.size() > win::kMaxCopyData) throw Usage{"record too large"};
    auto dwData = Number<win::ULONG_PTR>(args[2]);
    return Report(args[1], win::SendCopyData(args[1], dwData, data, options), true);
  }
  throw Usage{"unknown command " + command};
}

int Run(std::vector<std::string> args) {
  win::SendOptions options;
  std::string from = "winmsg";
  // Options are taken from the front, a name and its value at a time, until a word without a
  // leading dash, which is the command. What follows the command is left to the command's own
  // checks.
  while (!args.empty() && args[0].rfind("-", 0) == 0) {
    if (dvr::IsHelpArgument(args[0])) return dvr::PrintHelp(kHelp);
    // Tested before the value is asked for, so an unknown option is named as such even when
    // nothing follows it.
    if (args[0] != "--timeout" && args[0] != "--from") throw Usage{"unknown argument '" + args[0] + "'"};
    if (args.size() < 2) throw Usage{args[0] + " needs a value"};
    if (args[0] == "--timeout")
      options.timeoutMs = Number<int>(args[1]);
    else
      from = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  options.sender = from;
  if (args.empty()) throw Usage{"no command"};
  const std::string command = args[0];
  auto need = [&](size_t least, size_t most) {
    if (args.size() < least || args.size() > most) throw Usage{"wrong arguments for " + command};
  };

  if (command == "list") {
    need(1, 1);
    for (const auto& w : win::ListWindows()) std::printf("%s\t%d\n", w.title.c_str(), w.pid);
    return 0;
  }
  if (command == "send" || command == "post" || command == "copydata") return SendCommand(args, options);
  if (command == "listen") {
    // At most six words: listen, TITLE and two options with their values. An option may be
    // repeated within that limit, and the last value wins.
    need(2, 6);
    win::LRESULT result = 0;
    long count = 0;
    for (size_t i = 2; i < args.size(); i += 2) {
      if (i + 1 >= args.size()) throw Usage{args[i] + " needs a value"};
      if (args[i] == "--result")
        result = Number<win::LRESULT>(args[i + 1]);
      else if (args[i] == "--count")
        count = Number<long>(args[i + 1]);
      else
        throw Usage{"unknown argument '" + args[i] + "'"};
    }
    return Listen(args[1], result, count);
  }
  throw Usage{"unknown command " + command};
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const Usage& usage) {
    return dvr::UsageError(kHelp.name, usage.problem);
  }
}
