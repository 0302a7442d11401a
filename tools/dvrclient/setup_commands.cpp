/*
 * Fetches or installs the configuration and the user table over a connection of its own to the
 * setup port. ParseSetupCommand takes the action and the file from the command line, and
 * RunSetupCommand carries them out. An upload is read from disk before connecting, sent with a
 * binary length, and confirmed by the echo behind it. A download sends a two-letter request, and
 * ReadFileReply checks the header before the data is written to disk; a user table is also
 * printed.
 */
#include "tools/dvrclient/setup_commands.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {
namespace {

constexpr size_t kEntryBytes = 232;
constexpr size_t kMaxUpload = 256 * 1024;

// Copies the number's own memory, so the bytes are little-endian on a little-endian machine. It is
// the opposite direction of the Le32 that reads a number from a message.
std::string Le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// An empty file gives an empty string, which differs from the nullopt of a file that cannot be
// opened.
std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing first brings out a write error, such as a full disk, that would otherwise stay hidden
  // in the stream's buffer.
  return static_cast<bool>(out.flush());
}

// A reply "AA"/"EE" with its ten-digit length and data.
std::optional<std::string> ReadFileReply(DvrClient& setup, const char* code) {
  const auto head = setup.Read(12);
  // Everything behind the code must be a digit, so stoull cannot throw, and ten digits fit its 64
  // bits.
  if (!head || head->compare(0, 2, code) != 0 ||
      head->find_first_not_of("0123456789", 2) != std::string::npos)
    return std::nullopt;
  return setup.Read(static_cast<size_t>(std::stoull(head->substr(2))));
}

void PrintUsers(const std::string& file) {
  uint32_t count = 0;
  if (file.size() >= 4) std::memcpy(&count, file.data(), 4);
  // The count comes from the file, so the size limits the loop too. With 932 bytes the entry k = 3
  // ends at 4 + 4 * 232 = 932 and is printed; k = 4 would need 1164.
  for (uint32_t k = 0; k < count && 4 + (k + 1) * kEntryBytes <= file.size(); ++k) {
    const char* e = file.data() + 4 + k * kEntryBytes;
    int32_t words[43];
    // The 43 words are 172 bytes and end exactly at the entry's 232. They are copied because the
    // entry need not be aligned for int32_t.
    std::memcpy(words, e + 60, sizeof words);
    std::string rights;
    for (int i = 0; i < 7; ++i) rights += words[i] ? '1' : '0';
    // The name may fill all 30 bytes without a terminator, hence strnlen.
    std::cout << "user " << std::string(e, strnlen(e, 30)) << ": rights=" << rights
              << " level=" << words[7] << (words[41] ? " default" : "") << "\n";
  }
}

}  // namespace

std::optional<SetupCommand> ParseSetupCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error) {
  SetupCommand command;
  // On entry *i stands on the word before the action. On success it is left on the file name, the
  // last word used, so the caller goes on behind it.
  if (*i + 2 >= words.size()) {
    error = "setup needs get-config, put-config, get-users or put-users and a file";
    return std::nullopt;
  }
  command.action = words[++*i];
  command.file = words[++*i];
  if (command.action != "get-config" && command.action != "put-config" &&
      command.action != "get-users" && command.action != "put-users") {
    error = "unknown setup action '" + command.action + "'";
    return std::nullopt;
  }
  return command;
}

int RunSetupCommand(const std::string& host, int port, const SetupCommand& command,
                    int timeoutMs) {
  std::optional<std::string> upload;
  if (command.action.rfind("put-", 0) == 0) {
    upload = ReadFileBytes(command.file);
    if (!upload || upload->size() > kMaxUpload) {
      std::cerr << "dvrclient: cannot read " << command.file << " (or above 256 KB)\n";
      return 1;
    }
  }
  DvrClient setup(timeoutMs);
  if (!setup.Connect(host, port)) {
    std::cerr << "dvrclient: setup port: " << setup.error() << "\n";
    return 5;
  }
  if (upload) {
    const char* code = command.action == "put-config" ? "AA" : "EE";
    // The keep-alive after the upload is answered once the upload is handled.
    if (!setup.Send(code + Le32(static_cast<uint32_t>(upload->size())) + *upload + "NT00000") ||
        setup.Read(2) != std::optional<std::string>("ST")) {
      std::cerr << "dvrclient: the setup port took no upload (the log-in must be an "
                   "administrator's with the setup right)\n";
      return 4;
    }
    std::cout << command.action << ": sent " << upload->size() << " bytes\n";
    return 0;
  }
  const bool config = command.action == "get-config";
  // The request codes differ from the reply codes: "CC" is answered by "AA", and "DD" by "EE".
  if (!setup.Send(config ? "CC" : "DD")) return 4;
  const std::optional<std::string> file = ReadFileReply(setup, config ? "AA" : "EE");
  if (!file) {
    std::cerr << "dvrclient: no " << (config ? "configuration" : "user table")
              << " from the setup port (the log-in must be an administrator's with the setup "
                 "right)\n";
    return 4;
  }
  if (!WriteFileBytes(command.file, *file)) {
    std::cerr << "dvrclient: cannot write " << command.file << "\n";
    return 1;
  }
  std::cout << command.action << ": " << file->size() << " bytes into " << command.file << "\n";
  if (!config) PrintUsers(*file);
  return 0;
}

}  // namespace dvrclient
