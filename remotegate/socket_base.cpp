/*
 * Carries a session's bytes over one TCP descriptor: it connects or takes over an accepted one,
 * sends whole messages and reads with a time limit. Sends take sendMutex_ and then go either into
 * the batch, when the caller is the thread that opened it, or on to WriteVecLocked, which loops
 * until the kernel has taken the bytes. Writes do not block; poll supplies the wait, so a full
 * buffer can be given up on. A hard error or a stall ends in OnError, which shuts the socket down
 * but leaves the descriptor for its owner to close.
 */
#include "remotegate/socket_base.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/look_for_input.h"
#include "remotegate/steady_ms.h"

namespace rgate {

namespace {
constexpr int kSocketBufferBytes = 64512;
constexpr size_t kPiecesPerWrite = 64;

void SetBuffers(int fd) {
  int size = kSocketBufferBytes;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}
}  // namespace

CSocketBase::~CSocketBase() { CloseSocket(); }

bool CSocketBase::Create() {
  if (fd_ < 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0) SetBuffers(fd_);
  }
  return fd_ >= 0;
}

void CSocketBase::AttachHandle(int fd) {
  CloseSocket();
  fd_ = fd;
  connected_ = fd >= 0;
  // Replies go out whole (or in pieces under HoldSends): a message that
  // follows another must not wait for the peer's acknowledgement of it.
  if (fd >= 0) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  lastReceiveMs_ = SteadyMs();
  // The address is stored now because getpeername fails once the connection is gone; the stored
  // text stays readable until CloseSocket.
  peer_ = ReadPeerAddress();
}

bool CSocketBase::Connect(const std::string& host, int port) {
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // A dotted address is used as it is. Anything else goes through the resolver, whose first IPv4
  // answer is taken; the others are not tried if connecting to it fails.
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  host_ = host;
  port_ = port;
  connected_ = true;
  peer_ = ReadPeerAddress();
  return true;
}

int CSocketBase::SendAll(const void* data, int length, int stallMs) {
  return SendPieces(data, length, 0, stallMs);
}

int CSocketBase::SendPieces(const void* data, int length, int pieceBytes) {
  return SendPieces(data, length, pieceBytes, kSendStallMs);
}

int CSocketBase::SendPieces(const void* data, int length, int pieceBytes, int stallMs) {
  if (fd_ < 0) return -1;
  if (length < 1) return 0;
  std::lock_guard lock(sendMutex_);
  const char* bytes = static_cast<const char*>(data);
  // A batched send ignores the piece size and the stall time: its bytes join the batch, which is
  // later written in one piece with kSendStallMs. The length returned then means collected, not
  // yet sent.
  if (batchThread_ == std::this_thread::get_id())
    return AddToBatchLocked({std::string_view(bytes, static_cast<size_t>(length))});
  return WriteLocked(bytes, static_cast<size_t>(length), pieceBytes, stallMs);
}

int CSocketBase::SendParts(std::initializer_list<std::string_view> parts) {
  if (fd_ < 0) return -1;
  std::lock_guard lock(sendMutex_);
  size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (length == 0) return 0;
  if (batchThread_ == std::this_thread::get_id()) return AddToBatchLocked(parts);
  // The parts leave from where they are, without being joined first.
  iovec vec[kPiecesPerWrite];
  size_t count = 0;
  for (std::string_view part : parts) {
    // WriteVecLocked expects no empty entries, so empty parts are dropped here.
    if (part.empty()) continue;
    vec[count++] = {const_cast<char*>(part.data()), part.size()};
    // The array is full: these entries must leave before more are gathered. 70 non-empty parts go
    // as 64 and then 6, still under one lock, so the message stays whole.
    if (count == kPiecesPerWrite) {
      if (!WriteVecLocked(vec, count, kSendStallMs)) return -1;
      count = 0;
    }
  }
  if (count > 0 && !WriteVecLocked(vec, count, kSendStallMs)) return -1;
  return static_cast<int>(length);
}

int CSocketBase::WriteLocked(const char* data, size_t length, int pieceBytes, int stallMs) {
  const size_t piece = pieceBytes > 0 ? static_cast<size_t>(pieceBytes) : length;
  // Each round gathers up to 64 pieces for one call. 150,000 bytes in pieces of 1,000 make 150
  // pieces, written in rounds of 64, 64 and 22; the last piece may be shorter than the rest.
  for (size_t at = 0; at < length;) {
    iovec pieces[kPiecesPerWrite];
    size_t count = 0;
    for (; at < length && count < kPiecesPerWrite; ++count) {
      const size_t size = std::min(piece, length - at);
      pieces[count] = {const_cast<char*>(data + at), size};
      at += size;
    }
    if (!WriteVecLocked(pieces, count, stallMs)) return -1;
  }
  return static_cast<int>(length);
}

bool CSocketBase::WriteVecLocked(iovec* vec, size_t count, int stallMs) {
  while (count > 0) {
    msghdr message{};
    message.msg_iov = vec;
    message.msg_iovlen = count;
    const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      // Past what was taken: whole entries, then the start of the next.
      size_t taken = static_cast<size_t>(n);
      // With entries of 100 and 50 bytes and 120 taken, the first entry is passed, 20 remain, and
      // the second is moved on by 20 with 30 bytes left to send.
      while (count > 0 && taken >= vec->iov_len) {
        taken -= vec->iov_len;
        ++vec;
        --count;
      }
      if (count > 0) {
        vec->iov_base = static_cast<char*>(vec->iov_base) + taken;
        vec->iov_len -= taken;
      }
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The send buffer is full: wait for room, but not for ever.
      pollfd pfd{fd_, POLLOUT, 0};
      // The limit covers one wait for room, not the whole message: a peer that keeps reading
      // slowly gets a fresh stallMs after each write that makes progress.
      int ready = ::poll(&pfd, 1, stallMs);
      if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
    }
    // A poll that timed out arrives here as well as a real error. Part of the message may already
    // have left, so the stream cannot go on at a message boundary and the connection is given up.
    OnError(-1);
    return false;
  }
  return true;
}

int CSocketBase::AddToBatchLocked(std::initializer_list<std::string_view> parts) {
  if (!connected_) return -1;  // shut down: nothing more leaves
  size_t length = 0;
  for (std::string_view part : parts) {
    batch_.append(part);
    length += part.size();
  }
  if (batch_.size() >= kBatchBytes && !FlushBatchLocked()) return -1;
  return static_cast<int>(length);
}

bool CSocketBase::FlushBatchLocked() {
  const bool written =
      batch_.empty() || (fd_ >= 0 && WriteLocked(batch_.data(), batch_.size(), 0, kSendStallMs) > 0);
  // The room stays for the next batch, unless a large frame made it big.
  if (batch_.capacity() > 2 * kBatchBytes)
    std::string().swap(batch_);
  else
    batch_.clear();
  return written;
}

CSocketBase::SendBatch::SendBatch(CSocketBase& socket) : socket_(&socket) {
  std::lock_guard lock(socket.sendMutex_);
  socket.batchThread_ = std::this_thread::get_id();
}

CSocketBase::SendBatch::~SendBatch() {
  if (!socket_) return;
  std::lock_guard lock(socket_->sendMutex_);
  // Clearing the id and writing the batch happen under one lock, so another thread's send cannot
  // slip between the collected bytes and the end of the batch.
  socket_->batchThread_ = {};
  socket_->FlushBatchLocked();
}

int CSocketBase::Receive(void* buffer, int length, int seconds) {
  if (fd_ < 0) return -1;
  // What has come already is taken without a wait; only an empty socket
  // is waited on.
  const int lookAgainUs = std::exchange(lookAgainUs_, 0);
  ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && lookAgainUs > 0 &&
      dvr::LookForInput(fd_, lookAgainUs))
    n = ::recv(fd_, buffer, static_cast<size_t>(length), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    pollfd pfd{fd_, POLLIN, 0};
    int ready = ::poll(&pfd, 1, seconds * 1000);
    if (ready < 0) {
      if (errno == EINTR) return 0;
      OnError(-1);
      return -1;
    }
    if (ready == 0) return 0;
    // Poll reported the socket readable, which includes a close by the peer, so this read returns
    // data, zero or an error without a long wait.
    n = ::recv(fd_, buffer, static_cast<size_t>(length), 0);
  }
  if (n > 0) {
    lastReceiveMs_ = SteadyMs();
    return static_cast<int>(n);
  }
  // A zero from recv is the peer's orderly close, so it passes this test and ends as -2, while a
  // read that merely found nothing returns 0 and the session may try again.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  OnError(-2);
  return -2;
}

void CSocketBase::Shutdown() {
  connected_ = false;
  // The descriptor stays open here: closing it could let its number be reused while the owning
  // thread still reads from it.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void CSocketBase::CloseSocket() {
  if (fd_ >= 0) {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }
  fd_ = -1;
  connected_ = false;
  peer_.clear();
}

std::string CSocketBase::GetPeerAddress() const { return fd_ >= 0 ? peer_ : std::string(); }

std::string CSocketBase::ReadPeerAddress() const {
  if (fd_ < 0) return {};
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
      addr.sin_family != AF_INET)
    return {};
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
  return text;
}

// An error on the socket ends its use: it is shut down here and closed by
// its owner when the session ends.
void CSocketBase::OnError(int) { Shutdown(); }

}  // namespace rgate
