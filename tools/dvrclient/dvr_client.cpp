/*
 * Speaks a request-and-reply protocol over one TCP socket. Connect must succeed before the other
 * calls; each request method then sends its bytes with Send and takes the answer with Read. Login,
 * Hello and CameraNames read a fixed head first and let it decide how much to read next. Failures
 * come back as false or an empty optional, with the reason in error_. Replies are matched to
 * requests by their order on the stream alone, so an answer left half read would be taken for the
 * start of the next one.
 */
#include "tools/dvrclient/dvr_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "common/scramble.h"

using dvr::ScrambleKey;
using dvr::ScrambleText;
using dvr::kDefaultScrambleBase;

namespace dvrclient {
namespace {

// Stops at the first character that is no digit, so "08 x" gives 8, and an empty or non-numeric
// field gives 0 rather than an error.
int Number(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A text field cut at its first zero byte.
std::string Text(const std::string& field) { return field.substr(0, field.find('\0')); }

}  // namespace

// The class cannot be copied, so the descriptor has one owner and is closed once.
DvrClient::~DvrClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool DvrClient::Connect(const std::string& host, int port) {
  addrinfo hints{};
  // IPv4 only, to match the AF_INET socket below; of the addresses found, the first alone is
  // tried.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    error_ = "cannot resolve " + host;
    return false;
  }
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool ok = fd_ >= 0 && ::connect(fd_, found->ai_addr, found->ai_addrlen) == 0;
  ::freeaddrinfo(found);
  if (!ok) error_ = "cannot connect to " + host + ":" + service + ": " + std::strerror(errno);
  return ok;
}

bool DvrClient::Send(const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would end the process. A partial send counts as failed.
  if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()))
    return true;
  error_ = "send failed";
  return false;
}

std::optional<std::string> DvrClient::Read(size_t count) {
  std::string bytes;
  // The deadline is set once for the whole read, so a server that sends one byte at a time cannot
  // stretch the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  while (bytes.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    pollfd pfd{fd_, POLLIN, 0};
    if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0) {
      error_ = "no reply from the server";
      return std::nullopt;
    }
    char buffer[4096];
    // Asks for no more than is still missing, so the bytes of the next message stay in the socket
    // for the next Read.
    const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
    if (n <= 0) {
      error_ = "the server closed the connection";
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

std::optional<LoginReply> DvrClient::Login(const std::string& name, const std::string& password,
                                           std::optional<uint8_t> loginKey) {
  std::string request = "FA" + std::string(40, '\0');
  // The request has 42 bytes: the code, the name at 2 to 21, the password at 22 to 38 and the key
  // at 39. The cuts to 20 and 17 characters keep each field out of the next one; shorter values
  // stay padded with zeros.
  std::string wireName = name.substr(0, 20), wirePassword = password.substr(0, 17);
  if (loginKey) {
    const ScrambleKey key{*loginKey, kDefaultScrambleBase};
    wireName = ScrambleText(key, wireName);
    wirePassword = ScrambleText(key, wirePassword);
    request[2 + 37] = static_cast<char>(*loginKey);
  }
  request.replace(2, wireName.size(), wireName);
  request.replace(22, wirePassword.size(), wirePassword);
  if (!Send(request)) return std::nullopt;
  auto code = Read(2);
  if (!code) return std::nullopt;
  // The FZ form is two bytes longer than FA, which is the room its two additional rights
  // characters take.
  const bool wide = *code == "FZ";
  if (!wide && *code != "FA") {
    error_ = "unexpected reply " + *code;
    return std::nullopt;
  }
  auto fields = Read(wide ? 64 : 62);
  if (!fields) return std::nullopt;
  return LoginReply{fields->substr(0, 2), Text(fields->substr(2, wide ? 12 : 10))};
}

std::optional<HelloReply> DvrClient::Hello() {
  if (!Send("DA")) return std::nullopt;
  auto code = Read(2);
  if (!code) return std::nullopt;
  if (*code != "DA" && *code != "DZ") {
    error_ = "unexpected reply " + *code;
    return std::nullopt;
  }
  auto params = Read(30);
  if (!params) return std::nullopt;
  HelloReply hello;
  hello.version = params->substr(0, 5);
  // The bytes are copied as they are, so the value is right on a little-endian host.
  std::memcpy(&hello.sessionKey, params->data() + 5, 4);  // little-endian on the wire
  hello.posButton = static_cast<unsigned char>((*params)[11]);
  hello.channels = Number(params->substr(18, 8));
  // The count comes from the server and sets the size of the next read, one byte for each channel,
  // so it is bounded first.
  if (hello.channels > 32) {
    error_ = "bad channel count";
    return std::nullopt;
  }
  auto cameras = Read(static_cast<size_t>(hello.channels));
  if (!cameras) return std::nullopt;
  hello.cameras = *cameras;
  return hello;
}

std::optional<std::vector<std::pair<int, std::string>>> DvrClient::CameraNames(int camera) {
  char digits[8];
  // Keeps the number at two digits whatever the argument: 105 becomes 05 and -1 becomes 99.
  std::snprintf(digits, sizeof digits, "%02d", (camera % 100 + 100) % 100);
  if (!Send(std::string("DE") + digits)) return std::nullopt;
  auto header = Read(10);
  if (!header) return std::nullopt;
  if (header->substr(0, 2) != "DE") {
    error_ = "unexpected reply " + header->substr(0, 2);
    return std::nullopt;
  }
  // The last four bytes of the head give the list's length in digits, so at most 9999 bytes
  // follow.
  auto list = Read(static_cast<size_t>(Number(header->substr(6, 4))));
  if (!list) return std::nullopt;
  // Entries "NNname", each followed by "|" when all cameras are listed.
  std::vector<std::pair<int, std::string>> names;
  size_t start = 0;
  // For "00Front|01Back|" the first bar is at 7, which gives (0, "Front") and start 8; the second
  // is at 14, and start 15 leaves no room for another number, so the loop ends.
  while (start + 2 <= list->size()) {
    size_t end = list->find('|', start);
    if (end == std::string::npos) end = list->size();
    names.emplace_back(Number(list->substr(start, 2)), list->substr(start + 2, end - start - 2));
    start = end + 1;
  }
  return names;
}

std::optional<std::string> DvrClient::Echo() {
  if (!Send("NT00000")) return std::nullopt;
  return Read(2);
}

std::optional<std::string> DvrClient::Version() {
  if (!Send("FV00")) return std::nullopt;
  return Read(8);
}

}  // namespace dvrclient
