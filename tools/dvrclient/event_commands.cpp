/*
 * Takes event notices in two ways: as records on the logged-in connection, after a registration,
 * or as datagrams on a UDP socket of its own. ParseEventCommand fills the port and the count, and
 * each run function then loops until that many notices are taken or one fails to come in time.
 * Both carry the same six words, text and time, though in a different order, so they share Word,
 * WordsText and TimeText. Those helpers do not check bounds; the callers make sure of the size
 * first.
 */
#include "tools/dvrclient/event_commands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace dvrclient {
namespace {

constexpr size_t kWordsBytes = 24;  // the six words of a notice
constexpr size_t kTimeBytes = 16;
constexpr uint32_t kMaxText = 1024;

// memcpy allows an offset that is not aligned for a 32-bit value. The caller must have four bytes
// at `offset`; they are taken in the host's byte order.
int32_t Word(const std::string& bytes, size_t offset) {
  int32_t w;
  std::memcpy(&w, bytes.data() + offset, 4);
  return w;
}

// Of the eight 16-bit values the third, between month and day, and the last are not printed.
std::string TimeText(const std::string& bytes, size_t offset) {
  uint16_t f[8];
  std::memcpy(f, bytes.data() + offset, sizeof f);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", f[0], f[1], f[3], f[4], f[5],
                f[6]);
  return text;
}

// "kind=.. source=.. state=.. a=.. b=.." from the six words at `offset`.
std::string WordsText(const std::string& bytes, size_t offset) {
  char text[128];
  std::snprintf(text, sizeof text, "kind=%d source=0x%x state=%d a=%d b=%d",
                Word(bytes, offset + 4), static_cast<unsigned>(Word(bytes, offset + 8)),
                Word(bytes, offset + 12), Word(bytes, offset + 16), Word(bytes, offset + 20));
  return text;
}

// Five digits at most keep atoi far from overflow, but still allow 99999, hence the separate test
// against 65535 for a port.
bool IsCount(const std::string& text) {
  return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool IsEventCommand(const std::string& word) {
  return word == "register" || word == "udp-listen" || word == "station";
}

std::optional<EventCommand> ParseEventCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error) {
  EventCommand command;
  command.name = words[*i];
  if (command.name != "register") {
    if (*i + 1 >= words.size() || !IsCount(words[*i + 1]) ||
        std::atoi(words[*i + 1].c_str()) > 65535) {
      error = command.name + " needs a port (0 to 65535)";
      return std::nullopt;
    }
    command.port = std::atoi(words[++*i].c_str());
  }
  // The count is optional: a next word that is no number is left for the caller as the next
  // command, and the count stays 1. *i ends on the last word taken.
  if (*i + 1 < words.size() && IsCount(words[*i + 1])) command.count = std::atoi(words[++*i].c_str());
  if (command.count < 1) {
    error = command.name + " takes a count of 1 or more";
    return std::nullopt;
  }
  return command;
}

int RunRegister(DvrClient& client, const EventCommand& command) {
  std::string en = "EN";
  // The lengths are given because the bytes contain zeros, at which a plain C string would end.
  // The request has 2 + 4 + 10 = 16 bytes.
  en += std::string("\x01\x00\x00\x00", 4) + std::string(10, '\0');
  if (!client.Send(en)) return 4;
  const auto answer = client.Read(4);
  if (!answer || *answer != "EN00") {
    std::cerr << "dvrclient: no answer to the registration (" << client.error() << ")\n";
    return 4;
  }
  std::cout << "register: EN00\n";
  for (int taken = 0; taken < command.count; ++taken) {
    // The fixed part has 2 + 24 + 16 + 4 = 46 bytes; the length of the text is its last word, at
    // offset 42.
    const auto head = client.Read(2 + kWordsBytes + kTimeBytes + 4);
    if (!head || head->compare(0, 2, "EM") != 0) {
      std::cerr << "dvrclient: no event notice in time (" << client.error() << ")\n";
      return 4;
    }
    const uint32_t length = static_cast<uint32_t>(Word(*head, 2 + kWordsBytes + kTimeBytes));
    // Checked before the read, so a wrong length cannot make the client wait for or store a huge
    // text. As the word is taken as unsigned, a negative one is refused here too.
    if (length > kMaxText) {
      std::cerr << "dvrclient: an event notice announces " << length << " bytes of text\n";
      return 4;
    }
    const auto text = length ? client.Read(length) : std::optional<std::string>("");
    if (!text) return 4;
    std::cout << "EM " << WordsText(*head, 2) << " text=" << *text
              << " time=" << TimeText(*head, 2 + kWordsBytes) << "\n";
    // Acknowledged after printing and before the next record is read. The explicit 5 keeps the
    // three zero bytes.
    if (!client.Send(std::string("EM\0\0\0", 5))) return 4;
  }
  return 0;
}

int RunUdpListen(const EventCommand& command, const std::string& address, int timeoutMs) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(command.port));
  // Any exit from here on has to close the socket, which was opened before the address was
  // checked.
  if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) {
    std::cerr << "dvrclient: " << address << " is no IPv4 address to listen on\n";
    if (fd >= 0) ::close(fd);
    return 5;
  }
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::cerr << "dvrclient: cannot listen on UDP port " << command.port << ": "
              << std::strerror(errno) << "\n";
    if (fd >= 0) ::close(fd);
    return 5;
  }
  // std::endl flushes, so a program reading this output through a pipe learns that the port is
  // bound before the first notice arrives.
  std::cout << "udp-listen: " << address << " port " << command.port << std::endl;
  int status = 0;
  for (int taken = 0; taken < command.count; ++taken) {
    pollfd p{fd, POLLIN, 0};
    // The time-out applies to each notice, so with a count of 3 the command may run for up to
    // three times timeoutMs.
    if (::poll(&p, 1, timeoutMs) <= 0) {
      std::cerr << "dvrclient: no notice within " << timeoutMs << " ms\n";
      status = 4;
      break;
    }
    char buffer[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                                 &fromLength);
    if (n < 0) continue;
    const std::string d(buffer, static_cast<size_t>(n));
    char source[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, source, sizeof source);
    std::cout << "notice from " << source << ": " << d.size() << " bytes";
    // A datagram holds 24 bytes of words, 4 of length, the text and 16 of time, 44 bytes besides
    // the text. With a text of 5 bytes that makes 49, with the time at 33.
    const uint32_t length = d.size() >= 28 ? static_cast<uint32_t>(Word(d, 24)) : 0;
    // The exact size has to match before the fields are printed, which keeps the reads of text and
    // time inside the datagram. Any other datagram is still counted and shown by its size.
    if (d.size() >= 28 && Word(d, 0) == 11 && d.size() == 44 + static_cast<size_t>(length))
      std::cout << " " << WordsText(d, 0) << " text=" << d.substr(28, length)
                << " time=" << TimeText(d, 28 + length);
    std::cout << std::endl;
  }
  ::close(fd);
  return status;
}

}  // namespace dvrclient
