// Endpoint: the receiving side of the window-message transport.
//
// A listener thread accepts one connection per message, checks the peer,
// reads and checks the frame and queues the message; the owner thread takes
// the queue in order in DispatchPending, runs the handler and answers a
// synchronous sender on the connection that brought the message. The
// registration is guarded by an exclusive lock on "<key>.lock", which the
// kernel drops when the process ends however it ends, so a socket file left
// by a crashed program is replaced by the next owner of the title.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/win/process.h"
#include "platform/win/winmsg.h"
#include "platform/win/winmsg_endpoint_list.h"
#include "platform/win/winmsg_socket.h"
#include "platform/win/winmsg_wire.h"

namespace win {

using winmsg::UniqueFd;

namespace {

// How long a peer may take to deliver the frame once connected.
constexpr int kFrameReadTimeoutMs = 1000;
constexpr int kReplyWriteTimeoutMs = 1000;
// What waits for an owner thread that does not dispatch (as Windows bounds
// a thread's message queue): beyond this a message is rejected.
constexpr size_t kMaxQueuedMessages = 10000;
constexpr size_t kMaxQueuedBytes = 64u << 20;

void Answer(int fd, const Reply& reply) {
  winmsg::WriteAll(fd, EncodeReply(reply), winmsg::DeadlineAfter(kReplyWriteTimeoutMs));
}

}  // namespace

struct Endpoint::Impl {
  struct Pending {
    Message message;
    UniqueFd replyTo;  // closed for posts
  };

  std::string title;
  MessageHandler handler;
  Error error = Error::None;
  std::filesystem::path socketPath;
  UniqueFd lock;
  UniqueFd listenFd;
  UniqueFd wake;  // readable while the queue holds messages
  UniqueFd stop;
  std::thread listener;
  std::thread::id owner = std::this_thread::get_id();
  std::mutex mutex;
  std::deque<Pending> queue;
  size_t queuedBytes = 0;
  bool closed = false;  // the Endpoint is gone; guarded by mutex

  Error Register();
  void Listen();
  void Take(UniqueFd connection);
  void Log(const std::string& what) const {
    std::fprintf(stderr, "winmsg: endpoint \"%s\": %s\n", title.c_str(), what.c_str());
  }
};

Endpoint::Error Endpoint::Impl::Register() {
  std::string key = winmsg::EndpointKey(title);
  if (key.empty()) return Error::BadTitle;
  std::filesystem::path folder = winmsg::EndpointFolder();
  if (folder.empty()) return Error::NoFolder;

  lock.reset(::open((folder / (key + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock) return Error::NoFolder;
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return Error::TitleInUse;
  std::string owner = std::to_string(::getpid()) + "\n" + title + "\n";
  if (::ftruncate(lock.get(), 0) != 0 ||
      ::pwrite(lock.get(), owner.data(), owner.size(), 0) != static_cast<ssize_t>(owner.size()))
    return Error::NoFolder;

  // Holding the lock, any socket file of this title is a leftover.
  socketPath = folder / (key + ".sock");
  ::unlink(socketPath.c_str());
  winmsg::EndpointAddress address(folder, key + ".sock");
  listenFd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!address.IsValid() || !listenFd ||
      ::bind(listenFd.get(), address.address(), address.length()) != 0 ||
      ::listen(listenFd.get(), SOMAXCONN) != 0) {
    socketPath.clear();
    return Error::SocketFailed;
  }
  wake.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  stop.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake || !stop) return Error::SocketFailed;
  return Error::None;
}

void Endpoint::Impl::Listen() {
  for (;;) {
    pollfd fds[2] = {{listenFd.get(), POLLIN, 0}, {stop.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      UniqueFd connection(::accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (connection)
        Take(std::move(connection));
      else if (errno == EMFILE || errno == ENFILE || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // let descriptors free up
    }
  }
}

void Endpoint::Impl::Take(UniqueFd connection) {
  auto peer = winmsg::GetPeerCredentials(connection.get());
  if (!peer || !winmsg::PeerAllowed(*peer, ::geteuid())) {
    Log("refused a connection from uid " + (peer ? std::to_string(peer->uid) : "?"));
    Answer(connection.get(), {ReplyStatus::Refused, 0});
    return;
  }

  // Read at once: a poster may end as soon as its message is written.
  const std::string program = ProcessExecutable(peer->pid).string();

  auto deadline = winmsg::DeadlineAfter(kFrameReadTimeoutMs);
  tagWINMSG_HEADER header;
  auto headerBytes = std::as_writable_bytes(std::span(&header, 1));
  size_t got = winmsg::ReadExact(connection.get(), headerBytes, deadline);
  if (got == 0) return;  // a liveness probe
  std::string problem = got < sizeof header ? "short header" : CheckHeader(header);
  Message m;
  if (problem.empty()) {
    m.sender.resize(header.senderLength);
    m.data.resize(header.dataLength);
    if (winmsg::ReadExact(connection.get(), std::as_writable_bytes(std::span(m.sender)),
                          deadline) != m.sender.size() ||
        winmsg::ReadExact(connection.get(), m.data, deadline) != m.data.size())
      problem = "message cut short";
  }
  if (!problem.empty()) {
    Log("rejected a message from pid " + std::to_string(peer->pid) + ": " + problem);
    Answer(connection.get(), {ReplyStatus::Rejected, 0});
    return;
  }

  m.message = header.message;
  m.wParam = static_cast<WPARAM>(header.wParam);
  m.lParam = static_cast<LPARAM>(header.lParam);
  m.dwData = static_cast<ULONG_PTR>(header.dwData);
  m.senderPid = peer->pid;
  m.senderProgram = program;
  m.posted = header.kind == static_cast<uint16_t>(WireKind::Post);
  UniqueFd replyTo = m.posted ? UniqueFd() : std::move(connection);
  Pending pending{std::move(m), std::move(replyTo)};

  std::lock_guard guard(mutex);
  size_t bytes = pending.message.data.size() + pending.message.sender.size();
  if (queue.size() >= kMaxQueuedMessages || queuedBytes + bytes > kMaxQueuedBytes) {
    Log("queue full: dropped a message from pid " + std::to_string(peer->pid));
    if (pending.replyTo) Answer(pending.replyTo.get(), {ReplyStatus::Rejected, 0});
    return;
  }
  queuedBytes += bytes;
  queue.push_back(std::move(pending));
  if (queue.size() == 1) {
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake.get(), &one, sizeof one);
  }
}

Endpoint::Endpoint(std::string_view title, MessageHandler handler) : impl_(std::make_shared<Impl>()) {
  impl_->title = std::string(title);
  impl_->handler = std::move(handler);
  impl_->error = impl_->Register();
  if (impl_->error != Error::None) {
    if (!impl_->socketPath.empty()) ::unlink(impl_->socketPath.c_str());
    return;
  }
  impl_->listener = std::thread([impl = impl_.get()] { impl->Listen(); });
  winmsg::RegisterEndpoint(this);
}

Endpoint::~Endpoint() {
  winmsg::UnregisterEndpoint(this);
  if (impl_->listener.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(impl_->stop.get(), &one, sizeof one);
    impl_->listener.join();
  }
  // Still holding the title's lock: the socket file is ours to remove.
  if (!impl_->socketPath.empty()) ::unlink(impl_->socketPath.c_str());
  // Waiting senders see their connection close. A handler that destroyed
  // its own endpoint returns into a dispatch that holds the state alive.
  std::lock_guard guard(impl_->mutex);
  impl_->closed = true;
  impl_->queue.clear();
}

bool Endpoint::IsValid() const { return impl_->error == Error::None; }
Endpoint::Error Endpoint::error() const { return impl_->error; }
const std::string& Endpoint::title() const { return impl_->title; }
int Endpoint::WakeFd() const { return impl_->wake.get(); }

size_t Endpoint::DispatchPending() {
  if (!IsValid() || std::this_thread::get_id() != impl_->owner) return 0;
  std::shared_ptr<Impl> impl = impl_;  // the handler may destroy this endpoint
  size_t handled = 0;
  for (;;) {
    Impl::Pending pending;
    {
      std::lock_guard guard(impl->mutex);
      if (impl->closed || impl->queue.empty()) break;
      pending = std::move(impl->queue.front());
      impl->queue.pop_front();
      impl->queuedBytes -= pending.message.data.size() + pending.message.sender.size();
      if (impl->queue.empty()) {
        uint64_t count;
        [[maybe_unused]] auto n = ::read(impl->wake.get(), &count, sizeof count);
      }
    }
    LRESULT result = impl->handler ? impl->handler(pending.message) : 0;
    if (pending.replyTo) Answer(pending.replyTo.get(), {ReplyStatus::Handled, result});
    ++handled;
  }
  return handled;
}

size_t Endpoint::WaitAndDispatch(int timeoutMs) {
  if (!IsValid()) return 0;
  pollfd p{impl_->wake.get(), POLLIN, 0};
  ::poll(&p, 1, timeoutMs);
  return DispatchPending();
}

}  // namespace win
