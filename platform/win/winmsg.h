#pragma once
// Window messages between programs: windows found by their titles, and
// WM_COPYDATA records and private messages sent or posted to them.
//
// Each window that other programs look up registers an Endpoint under its
// title. The endpoint listens on a Unix-domain socket in the private folder
// <system folder>/run/winmsg (mode 0700); titles match without regard to
// case ("Dvr" finds "DVR"). Every connection's peer must run as our own user
// (SO_PEERCRED), in both directions, and every message is bounded in size.
//
// A message reaches the receiving endpoint's owner thread (its UI thread) in
// the order it arrived, when that thread calls Endpoint::DispatchPending: a
// Qt program does so from the event loop (platform/winqt), a plain program
// from its own loop (Endpoint::WaitAndDispatch). The handler gets its own
// copy of the record's bytes. SendMessage waits for the handler's result,
// with a time-out; while it waits, the calling thread keeps serving the
// messages that arrive for its own endpoints, so two programs that send to
// each other at the same moment do not deadlock. PostMessage does not wait.
//
// In place of a window handle, a message carries the sender's endpoint name:
// by default the title of the calling thread's first endpoint, else of the
// process's first endpoint (a worker sends for its program's window), else
// the program's name.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ULONG_PTR = uintptr_t;

inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COMMAND = 0x0111;  // wParam: the command id in its low 16 bits
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr int kDefaultSendTimeoutMs = 5000;
// The largest WM_COPYDATA record an endpoint takes.
inline constexpr uint32_t kMaxCopyData = 1u << 20;
// Titles longer than this cannot be registered (and so are never found).
inline constexpr size_t kMaxTitleLength = 64;

// One message as the receiving handler sees it.
struct Message {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  ULONG_PTR dwData = 0;         // WM_COPYDATA: the record kind
  std::vector<std::byte> data;  // WM_COPYDATA: the handler's own copy
  std::string sender;           // the sender's endpoint name
  pid_t senderPid = 0;          // the sending process, from the socket
  std::string senderProgram;    // its executable, read as it connected (may be empty)
  bool posted = false;          // PostMessage: the result goes nowhere
};

using MessageHandler = std::function<LRESULT(const Message&)>;

class Endpoint {
 public:
  enum class Error { None, BadTitle, TitleInUse, NoFolder, SocketFailed };

  // Registers the title; the calling thread becomes the owner thread, which
  // alone dispatches (elsewhere DispatchPending does nothing). The handler
  // may destroy the endpoint. See error() when !IsValid().
  Endpoint(std::string_view title, MessageHandler handler);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  bool IsValid() const;
  Error error() const;
  const std::string& title() const;

  // Readable while messages wait for DispatchPending (watch it in a loop).
  int WakeFd() const;
  // Runs the handler for every waiting message, in arrival order, answering
  // each synchronous sender with the handler's result. Owner thread only.
  // Gives the number of messages handled.
  size_t DispatchPending();
  // Waits up to timeoutMs for a message, then dispatches what waits.
  size_t WaitAndDispatch(int timeoutMs);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

enum class SendStatus {
  Ok,        // the handler ran (or, for a post, the message was handed over)
  NoWindow,  // no live endpoint has the title
  Timeout,   // no answer within the time-out
  Refused,   // the peer is another user, or the folder is not ours
  Failed,    // the connection broke, or the receiver rejected the message
};

struct SendReply {
  SendStatus status = SendStatus::Failed;
  LRESULT result = 0;  // the handler's result; 0 unless status is Ok
  bool ok() const { return status == SendStatus::Ok; }
};

struct SendOptions {
  int timeoutMs = kDefaultSendTimeoutMs;
  std::string_view sender;  // empty: the default sender name (see above)
};

// True when a live endpoint has the title (a socket file left behind by a
// crashed program does not count).
bool FindWindow(std::string_view title);
// The process that owns the endpoint, when one is live.
std::optional<pid_t> GetWindowProcessId(std::string_view title);

// Whether the message came from the live endpoint `title`: its sender name
// is that title and its sending process owns that endpoint. For messages
// that only one program may send; the name alone is only a claim.
bool IsFromWindow(const Message& message, std::string_view title);

struct WindowInfo {
  std::string title;  // as registered
  pid_t pid = 0;
};
// Every live endpoint, sorted by title.
std::vector<WindowInfo> ListWindows();

// Synchronous private message: the receiver's result, or why there is none.
SendReply SendMessage(std::string_view title, UINT message, WPARAM wParam, LPARAM lParam,
                      const SendOptions& options = {});
// Synchronous WM_COPYDATA: dwData names the record, the bytes are copied.
// Records above kMaxCopyData bytes are not sent (status Failed).
SendReply SendCopyData(std::string_view title, ULONG_PTR dwData, std::span<const std::byte> data,
                       const SendOptions& options = {});
// Hands a private message over without waiting for it to be handled.
// WM_COPYDATA cannot be posted (as on Windows): status Failed.
SendReply PostMessage(std::string_view title, UINT message, WPARAM wParam, LPARAM lParam,
                      const SendOptions& options = {});

// The bytes of a trivially copyable record, for SendCopyData.
template <typename Record>
std::span<const std::byte> RecordBytes(const Record& record) {
  return std::as_bytes(std::span<const Record, 1>(&record, 1));
}

}  // namespace win
