// The sending side of the window-message transport: finding endpoints,
// sending (with the caller's own endpoints served while it waits) and posting.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/win/winmsg.h"
#include "platform/win/winmsg_endpoint_list.h"
#include "platform/win/winmsg_socket.h"
#include "platform/win/winmsg_wire.h"

namespace win {

using winmsg::Clock;

namespace {

// Bounds one probe, not a whole listing: ListWindows may spend up to this long on each lock file
// it checks.
constexpr int kProbeTimeoutMs = 1000;

std::string ProgramName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Tries the caller's choice, then an endpoint title, then the process name. The cut to
// kMaxSenderName bytes matters because the receiving side's CheckHeader turns down a longer name,
// and with it the whole message.
std::string SenderName(const SendOptions& options) {
  std::string name(options.sender);
  if (name.empty()) name = winmsg::DefaultSenderTitle();
  if (name.empty()) name = ProgramName();
  if (name.size() > kMaxSenderName) name.resize(kMaxSenderName);
  return name;
}

// Turns the receiver's answer into a send status. Only Handled carries a result. A connection
// closed before the full 16 bytes, an undecodable reply and Rejected all become Failed, while
// running out of time is told apart through timedOut.
SendReply ReadReply(int fd, Clock::time_point deadline) {
  tagWINMSG_REPLY wire;
  auto bytes = std::as_writable_bytes(std::span(&wire, 1));
  bool timedOut = false;
  size_t got = winmsg::ReadExact(fd, bytes, deadline, &timedOut);
  if (got != bytes.size()) return {timedOut ? SendStatus::Timeout : SendStatus::Failed, 0};
  auto reply = DecodeReply(bytes);
  if (!reply) return {SendStatus::Failed, 0};
  switch (reply->status) {
    case ReplyStatus::Handled: return {SendStatus::Ok, static_cast<LRESULT>(reply->result)};
    case ReplyStatus::Refused: return {SendStatus::Refused, 0};
    case ReplyStatus::Rejected: break;
  }
  return {SendStatus::Failed, 0};
}

// Waits for the answer on fd, dispatching what arrives meanwhile for the
// calling thread's own endpoints.
SendReply AwaitReply(int fd, Clock::time_point deadline) {
  // Each round rebuilds the descriptor list, because handlers run in the previous round may have
  // added or removed endpoints.
  for (;;) {
    std::vector<Endpoint*> own = winmsg::ThreadEndpoints();  // handlers may change the list
    // The reply socket takes slot 0, so the endpoint own[i] is found at fds[i + 1].
    std::vector<pollfd> fds{{fd, POLLIN, 0}};
    for (Endpoint* e : own) fds.push_back({e->WakeFd(), POLLIN, 0});
    int ready = ::poll(fds.data(), fds.size(), winmsg::MillisecondsLeft(deadline));
    // The deadline is the monotonic clock's: a wait that ended early (a
    // sped-up clock shortens waits) comes round again.
    if (ready == 0 && Clock::now() >= deadline) return {SendStatus::Timeout, 0};
    if (ready == 0) continue;
    // An interrupted poll goes round again, with the wait worked out afresh from the deadline.
    if (ready < 0) continue;
    // The reply is looked at before the endpoints, so once it is there no further handler runs
    // inside this send. Any event counts, including a hang-up: ReadReply then meets the end of the
    // stream and gives Failed.
    if (fds[0].revents) return ReadReply(fd, deadline);
    // An earlier handler in this same pass may have destroyed a later endpoint, hence the check
    // just before each dispatch. Handlers run to their end here, so a slow one can hold the send
    // past its deadline.
    for (size_t i = 0; i < own.size(); ++i)
      if (fds[i + 1].revents && winmsg::IsThreadEndpoint(own[i])) own[i]->DispatchPending();
  }
}

// One deadline covers connecting, writing and waiting for the answer, so time spent on one step is
// taken from the next.
SendReply Deliver(std::string_view title, WireMessage message, const SendOptions& options) {
  message.sender = SenderName(options);
  auto deadline = winmsg::DeadlineAfter(options.timeoutMs);
  winmsg::Connection connection = winmsg::ConnectEndpoint(title, deadline);
  if (connection.status != SendStatus::Ok) return {connection.status, 0};
  if (!winmsg::WriteAll(connection.fd.get(), EncodeMessage(message), deadline)) {
    // The receiver may have closed after refusing us; its answer says why.
    SendReply reply = ReadReply(connection.fd.get(), Clock::now());
    // The deadline of now makes ReadReply take only what has already arrived, without waiting.
    if (reply.status == SendStatus::Refused) return reply;
    // WriteAll gives the same false for a broken connection and for lack of time; the clock tells
    // which it was.
    return {Clock::now() >= deadline ? SendStatus::Timeout : SendStatus::Failed, 0};
  }
  // For a post, Ok means that the socket took all the bytes, not that a handler has run.
  if (message.kind == WireKind::Post) return {SendStatus::Ok, 0};
  return AwaitReply(connection.fd.get(), deadline);
}

}  // namespace

// Connects and closes again without writing a byte, which the receiver takes as a liveness probe
// and not as a message.
bool FindWindow(std::string_view title) {
  return winmsg::ConnectEndpoint(title, winmsg::DeadlineAfter(kProbeTimeoutMs)).status ==
         SendStatus::Ok;
}

std::optional<pid_t> GetWindowProcessId(std::string_view title) {
  auto connection = winmsg::ConnectEndpoint(title, winmsg::DeadlineAfter(kProbeTimeoutMs));
  if (connection.status != SendStatus::Ok) return std::nullopt;
  return connection.owner.pid;
}

// Names are compared by key, so "Dvr" matches "DVR". Since a sender chooses its own name, the
// process id must also equal that of the title's present owner; the answer is false once that
// window has gone.
bool IsFromWindow(const Message& message, std::string_view title) {
  std::string key = winmsg::EndpointKey(title);
  if (key.empty() || winmsg::EndpointKey(message.sender) != key) return false;
  auto owner = GetWindowProcessId(title);
  return owner && *owner == message.senderPid;
}

std::vector<WindowInfo> ListWindows() {
  std::vector<WindowInfo> windows;
  std::filesystem::path folder = winmsg::EndpointFolder();
  if (folder.empty()) return windows;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".lock") continue;
    // "<pid>\n<title>\n", written by the owner when it registered.
    std::ifstream in(entry.path());
    std::string pid, title;
    if (!std::getline(in, pid) || !std::getline(in, title)) continue;
    // The title must lead back to this very file name: "My DVR" is accepted only from "my
    // dvr.lock".
    if (winmsg::EndpointKey(title) != entry.path().stem().string()) continue;
    // A lock file alone proves nothing, as it can outlast its process. Only a title whose socket
    // answers is listed.
    if (auto owner = GetWindowProcessId(title)) windows.push_back({title, *owner});
  }
  std::sort(windows.begin(), windows.end(),
            [](const WindowInfo& a, const WindowInfo& b) { return a.title < b.title; });
  return windows;
}

SendReply SendMessage(std::string_view title, UINT message, WPARAM wParam, LPARAM lParam,
                      const SendOptions& options) {
  WireMessage m;
  m.kind = WireKind::Send;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return Deliver(title, std::move(m), options);
}

SendReply SendCopyData(std::string_view title, ULONG_PTR dwData, std::span<const std::byte> data,
                       const SendOptions& options) {
  // Checked before the copy is made; the receiver's CheckHeader holds records to the same bound.
  if (data.size() > kMaxCopyData) return {SendStatus::Failed, 0};
  WireMessage m;
  m.kind = WireKind::Send;
  m.message = WM_COPYDATA;
  m.dwData = dwData;
  m.data.assign(data.begin(), data.end());
  return Deliver(title, std::move(m), options);
}

SendReply PostMessage(std::string_view title, UINT message, WPARAM wParam, LPARAM lParam,
                      const SendOptions& options) {
  // A post has no way to pass the record bytes, so WM_COPYDATA is turned down before any
  // connection is made.
  if (message == WM_COPYDATA) return {SendStatus::Failed, 0};
  WireMessage m;
  m.kind = WireKind::Post;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return Deliver(title, std::move(m), options);
}

}  // namespace win
