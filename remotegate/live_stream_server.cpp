#include "remotegate/live_stream_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "remotegate/address_filter.h"
#include "remotegate/live_tickets.h"
#include "remotegate/steady_ms.h"

namespace rgate {
namespace {

constexpr uint64_t kStopKey = ~0ull;
constexpr int kEventsPerWait = 16;
constexpr int kPiecesPerSend = 64;
constexpr int kPassesPerEvent = 32;
constexpr int kTickMs = 10;
constexpr int kOutOfDescriptorsMs = 100;
constexpr int kAcceptFailureMs = 10;

uint64_t KeyOf(int slot, uint32_t generation) {
  return static_cast<uint64_t>(generation) << 32 | static_cast<uint32_t>(slot);
}

// An abortive close: the peer sees a reset, nothing lingers.
void Reset(int fd) {
  const linger off{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  ::close(fd);
}

// Waits `ms` or until the server stops; false once it stops.
bool RestUnlessStopped(int stopFd, int ms) {
  pollfd stop{stopFd, POLLIN, 0};
  return ::poll(&stop, 1, ms) == 0;
}

std::string Errno(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

// Sends what the socket takes of the first pieces: 1 when bytes went, 0
// when the socket is full, -1 on an error.
int SendQueued(tagSTREAM_CONTEXT& context) {
  iovec pieces[kPiecesPerSend];
  int count = 0;
  for (auto it = context.queue.begin(); it != context.queue.end() && count < kPiecesPerSend;
       ++it, ++count) {
    const size_t skip = count == 0 ? context.frontSent : 0;
    pieces[count].iov_base = it->data() + skip;
    pieces[count].iov_len = it->size() - skip;
  }
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = static_cast<size_t>(count);
  ssize_t sent;
  do {
    sent = ::sendmsg(context.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  size_t left = static_cast<size_t>(sent);
  while (left > 0 && !context.queue.empty()) {
    const size_t rest = context.queue.front().size() - context.frontSent;
    if (left < rest) {
      context.frontSent += left;
      break;
    }
    left -= rest;
    context.spare.push_back(std::move(context.queue.front()));
    context.queue.pop_front();
    context.frontSent = 0;
  }
  return 1;
}

}  // namespace

CLiveStreamServer::CLiveStreamServer(CLiveTickets& tickets) : tickets_(tickets) {}

CLiveStreamServer::~CLiveStreamServer() { Stop(); }

bool CLiveStreamServer::Start(const LiveStreamOptions& options) {
  if (running_) return true;
  options_ = options;
  failure_.clear();
  stopping_ = false;
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    failure_ = Errno("socket");
    Stop();
    return false;
  }
  const int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(options.port));
  if (::inet_pton(AF_INET, options.bindAddress.c_str(), &address.sin_addr) != 1) {
    failure_ = "bad address " + options.bindAddress;
    Stop();
    return false;
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    failure_ = Errno("bind");
    Stop();
    return false;
  }
  if (::listen(listenFd_, SOMAXCONN) != 0) {
    failure_ = Errno("listen");
    Stop();
    return false;
  }
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event stopEvent{};
  stopEvent.events = EPOLLIN;
  stopEvent.data.u64 = kStopKey;
  if (epollFd_ < 0 || stopFd_ < 0 || ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, stopFd_, &stopEvent) != 0) {
    failure_ = Errno("epoll");
    Stop();
    return false;
  }
  const LiveStreamServices services{&tickets_, &keyGuard_, options.modemSpeed};
  for (tagSTREAM_CONTEXT& context : pool_)
    if (!context.handler) context.handler = std::make_unique<CLiveStreamHandler>(services);
  int workers = options.workers;
  if (workers <= 0)
    workers = std::min(kConnections, static_cast<int>(std::thread::hardware_concurrency()) * 2 + 2);
  running_ = true;
  for (int i = 0; i < workers; ++i) workers_.emplace_back(&CLiveStreamServer::WorkerLoop, this);
  tickerThread_ = std::thread(&CLiveStreamServer::TickerLoop, this);
  acceptThread_ = std::thread(&CLiveStreamServer::AcceptLoop, this);
  return true;
}

void CLiveStreamServer::Stop() {
  stopping_ = true;
  if (stopFd_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
  }
  // A ticker asleep on the feed's notice is woken; one that has not looked at
  // the feed is left alone (the feed is not opened for it).
  if (tickerOnFeed_) InterruptFrameWaits();
  if (acceptThread_.joinable()) acceptThread_.join();
  if (tickerThread_.joinable()) tickerThread_.join();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  // Every thread has ended: the connections can go.
  for (tagSTREAM_CONTEXT& context : pool_) {
    std::lock_guard lock(context.lock);
    if (context.inUse) Close(context);
  }
  for (int* fd : {&epollFd_, &stopFd_, &listenFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  running_ = false;
}

void CLiveStreamServer::AcceptLoop() {
  pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  while (!stopping_) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      if (!RestUnlessStopped(stopFd_, kAcceptFailureMs)) return;
      continue;
    }
    if (fds[1].revents != 0 || stopping_) return;
    if (fds[0].revents == 0) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      // Out of descriptors or memory, or worse: wait instead of spinning.
      const bool starved = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
      if (!RestUnlessStopped(stopFd_, starved ? kOutOfDescriptorsMs : kAcceptFailureMs)) return;
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    Admit(fd, text);
  }
}

int CLiveStreamServer::CountFrom(const std::string& peer) {
  int count = 0;
  for (tagSTREAM_CONTEXT& context : pool_) {
    std::lock_guard lock(context.lock);
    if (context.inUse && context.peer == peer) ++count;
  }
  return count;
}

void CLiveStreamServer::Admit(int fd, const std::string& peer) {
  if (!IsAddressAllowed(peer, options_.configFile) || keyGuard_.IsRefused(peer, SteadyMs()) ||
      CountFrom(peer) >= options_.maxPerAddress) {
    Reset(fd);
    return;
  }
  for (int slot = 0; slot < kConnections; ++slot) {
    tagSTREAM_CONTEXT& context = pool_[slot];
    std::lock_guard lock(context.lock);
    if (context.inUse) continue;
    context.fd = fd;
    context.inUse = true;
    context.peer = peer;
    context.parse = context.end = 0;
    context.ClearQueue();
    SetIdle(context, false);
    context.handler->Reset();
    ++inUse_;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = KeyOf(slot, context.generation);
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) Close(context);
    return;
  }
  Reset(fd);  // all 30 taken
}

void CLiveStreamServer::WorkerLoop() {
  epoll_event events[kEventsPerWait];
  while (!stopping_) {
    const int n = ::epoll_wait(epollFd_, events, kEventsPerWait, -1);
    for (int i = 0; i < n; ++i) {
      const uint64_t key = events[i].data.u64;
      if (key == kStopKey) return;
      Serve(static_cast<int>(key & 0xFFFFFFFFu), static_cast<uint32_t>(key >> 32),
            events[i].events);
    }
  }
}

void CLiveStreamServer::SetIdle(tagSTREAM_CONTEXT& context, bool idle) {
  if (context.idle == idle) return;
  context.idle = idle;
  if (idle) context.idleSinceMs = SteadyMs();
  idle ? ++idleCount_ : --idleCount_;
}

void CLiveStreamServer::TickerLoop() {
  uint32_t newest[kLiveSequenceEntries] = {};
  while (RestUnlessStopped(stopFd_, kTickMs)) {
    if (idleCount_ == 0) continue;  // every connection streams or waits for its socket
    // The notice before the sequences: a frame published after them moves it.
    uint32_t notice = 0;
    const bool feed = ReadFrameNotice(&notice);
    const bool read = ReadNewestSequences(newest, kLiveSequenceEntries);
    const uint64_t now = SteadyMs();
    uint64_t sleepMs = kIdleWakeMs;
    for (int slot = 0; slot < kConnections; ++slot) {
      tagSTREAM_CONTEXT& context = pool_[slot];
      std::lock_guard lock(context.lock);
      if (!context.inUse || !context.idle) continue;
      const bool news = read && context.handler->HasNewFrame(newest);
      const uint64_t idleMs = now - context.idleSinceMs;
      if (!news && idleMs < kIdleWakeMs) {
        sleepMs = std::min(sleepMs, kIdleWakeMs - idleMs);
        continue;
      }
      SetIdle(context, false);
      // The ticker runs the connection's passes itself: handing them to a
      // worker would wake a second thread every tick. A connection whose
      // socket fills, or that has more to send than one event's passes, goes
      // back to the workers.
      if (!Drive(context)) {
        Close(context);
        continue;
      }
      Arm(slot, context);
    }
    // The idle connections have nothing new until the recorder publishes
    // again: the ticker sleeps on the feed's frame notice till then (or till
    // the first of them is due), and the frames of a tick gather after it.
    if (!feed || idleCount_ == 0) continue;
    tickerOnFeed_ = true;  // before stopping_ is looked at: Stop sees one or the other
    if (!stopping_) WaitForFrameNotice(notice, static_cast<int>(sleepMs));
    tickerOnFeed_ = false;
  }
}

void CLiveStreamServer::Serve(int slot, uint32_t generation, uint32_t events) {
  if (slot < 0 || slot >= kConnections) return;
  tagSTREAM_CONTEXT& context = pool_[slot];
  std::lock_guard lock(context.lock);
  if (!context.inUse || context.generation != generation) return;  // meant for a closed one
  if (events & EPOLLIN) {
    while (true) {
      const size_t room = tagSTREAM_CONTEXT::kReceiveBytes - context.end;
      const ssize_t n = ::recv(context.fd, context.receive + context.end, room, MSG_DONTWAIT);
      if (n > 0) {
        context.end += static_cast<size_t>(n);
        SetIdle(context, false);  // a new request is served at once
        if (!context.handler->OnReceive(context)) {
          Close(context);
          return;
        }
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      Close(context);  // the peer closed, or the socket failed
      return;
    }
  }
  if (events & (EPOLLERR | EPOLLHUP)) {
    Close(context);
    return;
  }
  if (!Drive(context)) {
    Close(context);
    return;
  }
  Arm(slot, context);
}

bool CLiveStreamServer::Drive(tagSTREAM_CONTEXT& context) {
  if (!context.handler->HasTicket()) return true;  // nothing to send before a record
  int passes = 0;
  while (true) {
    // Passes gather frames until enough wait for one system call.
    while (!context.idle && context.queue.size() < tagSTREAM_CONTEXT::kPendingLimit &&
           passes < kPassesPerEvent) {
      ++passes;
      switch (context.handler->SendNextFrame(context)) {
        case CLiveStreamHandler::Pass::kClose:
          return false;
        case CLiveStreamHandler::Pass::kIdle:
          SetIdle(context, true);
          break;
        default:
          break;
      }
    }
    if (context.queue.empty()) return true;  // idle, or this event's passes are done
    const int sent = SendQueued(context);
    if (sent < 0) return false;
    if (sent == 0) return true;  // full: the socket's room wakes the connection
  }
}

void CLiveStreamServer::Arm(int slot, tagSTREAM_CONTEXT& context) {
  epoll_event event{};
  event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  if (!context.queue.empty() || (context.handler->HasTicket() && !context.idle))
    event.events |= EPOLLOUT;
  event.data.u64 = KeyOf(slot, context.generation);
  if (::epoll_ctl(epollFd_, EPOLL_CTL_MOD, context.fd, &event) != 0) Close(context);
}

void CLiveStreamServer::Close(tagSTREAM_CONTEXT& context) {
  if (!context.inUse) return;
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, context.fd, nullptr);
  Reset(context.fd);
  context.fd = -1;
  context.inUse = false;
  ++context.generation;
  context.ClearQueue();
  context.peer.clear();
  SetIdle(context, false);
  context.parse = context.end = 0;
  context.handler->Reset();
  --inUse_;
}

}  // namespace rgate
