/*
 * Turns the words after "control" into raw requests, sends them over a connection of its own and
 * prints what comes back. ParseControlCommand resolves the escapes of each word through
 * ParseRequestText before anything is sent, so RunControlCommand handles plain bytes. An answer is
 * read in two steps: its two-letter code first, then as many bytes as ReplyLengths gives for that
 * code.
 */
#include "tools/dvrclient/control_commands.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>

#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {
namespace {

// The length of each reply and push of the control port, its code included.
const std::map<std::string, size_t>& ReplyLengths() {
  static const std::map<std::string, size_t> lengths = {
      {"ST", 2}, {"TC", 2}, {"TI", 16}, {"DI", 10}, {"CA", 16}, {"AS", 18}};
  return lengths;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::optional<std::string> ParseRequestText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size() || text[i + 1] != 'x') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there: \x41 gives 4 * 16 + 1 = 65, the letter A, while \x4 at the end of
    // the text fails the whole request.
    if (i + 3 >= text.size() || HexDigit(text[i + 2]) < 0 || HexDigit(text[i + 3]) < 0)
      return std::nullopt;
    out.push_back(static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
    i += 3;
  }
  return out;
}

std::optional<ControlCommand> ParseControlCommand(const std::vector<std::string>& words, size_t* i,
                                                  std::string& error) {
  ControlCommand command;
  // *i ends on the last word, so the caller finds no further command behind this one.
  while (*i + 1 < words.size()) {
    const std::string& word = words[++*i];
    auto bytes = ParseRequestText(word);
    if (!bytes || bytes->size() < 2) {
      error = "control: '" + word + "' is no request (two letters, then parameters; \\xHH a byte)";
      return std::nullopt;
    }
    command.requests.push_back(*bytes);
  }
  if (command.requests.empty()) {
    error = "control needs one request at least, e.g. PT01ZI05";
    return std::nullopt;
  }
  return command;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, as \x5c, so a printed \x always begins an escape.
    if (std::isprint(c) && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    }
  }
  return out;
}

int RunControlCommand(const std::string& host, int port, const ControlCommand& command,
                      int waitMs) {
  DvrClient control(waitMs);
  if (!control.Connect(host, port)) {
    std::cerr << "dvrclient: control port: " << control.error() << "\n";
    return 5;
  }
  // The wait starts anew with each Read, so a request is followed by the next one once waitMs pass
  // without a new code or the connection ends.
  for (const std::string& request : command.requests) {
    std::cout << "control: " << Printable(request) << "\n";
    if (!control.Send(request)) {
      std::cerr << "dvrclient: control port: " << control.error() << "\n";
      return 5;
    }
    // Every reply and push that arrives within the wait.
    while (auto code = control.Read(2)) {
      // A code missing from the table is printed as its two bytes alone; for TI, 16 - 2 = 14 more
      // bytes are read.
      const auto length = ReplyLengths().find(*code);
      std::string message = *code;
      if (length != ReplyLengths().end() && length->second > 2)
        if (auto rest = control.Read(length->second - 2)) message += *rest;
      std::cout << "reply: " << Printable(message) << "\n";
    }
  }
  return 0;
}

}  // namespace dvrclient
