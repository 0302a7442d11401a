#pragma once
// A TCP endpoint on a POSIX socket. The thread that owns a session is the only
// one that closes its descriptor; other threads may only Shutdown() it, so a
// descriptor is never reused under a thread that still reads from it. Sends
// from several threads are serialised: one SendAll is never interleaved with
// another thread's, and a message sent in several calls (a header, then its
// frame) stays whole while its sender holds HoldSends().

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

struct iovec;

namespace rgate {

class CSocketBase {
 public:
  CSocketBase() = default;
  virtual ~CSocketBase();
  CSocketBase(const CSocketBase&) = delete;
  CSocketBase& operator=(const CSocketBase&) = delete;

  // A TCP/IPv4 socket with 64,512-byte send and receive buffers.
  bool Create();
  // Takes an accepted or otherwise connected descriptor.
  void AttachHandle(int fd);
  bool Connect(const std::string& host, int port);

  // How long a send waits for room in the socket's send buffer before the
  // peer counts as not reading: the buffer is the session's bounded send
  // queue, and a peer that lets it stay full is dropped.
  static constexpr int kSendStallMs = 10000;

  // Sends every byte: -1 without a socket or on an error or a stall longer
  // than `stallMs` (the socket is then shut down), 0 for an empty buffer,
  // else the bytes sent. Pushes to many clients pass a short stall so that
  // one slow client cannot hold up the others.
  int SendAll(const void* data, int length, int stallMs = kSendStallMs);
  // SendAll in pieces of at most `pieceBytes` (one system call takes many
  // pieces: the peer reads the same bytes); no other thread's send comes
  // between them.
  int SendPieces(const void* data, int length, int pieceBytes);
  // One message made of several parts (a header, a frame, a text), sent as
  // SendAll sends their joined bytes.
  int SendParts(std::initializer_list<std::string_view> parts);

  // While a batch lives, the sends of the thread that made it are collected
  // and leave in one write when it ends (or whenever kBatchBytes wait), so
  // that the replies to several requests that came together take one system
  // call. Other threads' sends are not held up: each goes whole, before or
  // after the batch. A failed write shows at the next send of the session.
  class SendBatch {
   public:
    SendBatch() = default;
    explicit SendBatch(CSocketBase& socket);
    SendBatch(SendBatch&& other) noexcept : socket_(other.socket_) { other.socket_ = nullptr; }
    SendBatch& operator=(SendBatch&&) = delete;
    ~SendBatch();

   private:
    CSocketBase* socket_ = nullptr;
  };
  static constexpr size_t kBatchBytes = 256 * 1024;
  SendBatch BatchSends() { return SendBatch(*this); }
  // Keeps every other thread's sends out until the lock goes: hold it across
  // the calls of one message. The holder's own sends pass.
  std::unique_lock<std::recursive_mutex> HoldSends() {
    return std::unique_lock<std::recursive_mutex>(sendMutex_);
  }
  // Waits up to `seconds` for data and reads at most `length` bytes: the
  // count read, 0 when nothing came in time, -1 on a wait error, -2 when the
  // peer closed or the read failed.
  int Receive(void* buffer, int length, int seconds);
  // The next Receive that finds nothing looks again for up to `us`
  // microseconds, giving the processor to any other ready thread between the
  // looks, before it sleeps. A session that has just answered calls it: the
  // client's next request, sent as soon as the answer arrived, then finds the
  // session running instead of waiting for its thread to be woken.
  void LookAgainBeforeSleeping(int us) { lookAgainUs_ = us; }

  // Wakes any blocked reader and makes later sends fail; safe from any thread.
  void Shutdown();
  // Shuts down and closes the descriptor: only the owning thread calls it.
  void CloseSocket();

  bool IsOpen() const { return fd_ >= 0; }
  bool IsConnected() const { return connected_; }
  int Handle() const { return fd_; }
  // The peer's dotted IPv4 address, empty when there is none.
  std::string GetPeerAddress() const;
  // Steady-clock milliseconds of the last byte received (or of the attach).
  uint64_t LastReceiveMs() const { return lastReceiveMs_.load(); }

 protected:
  virtual void OnError(int code);

  int fd_ = -1;
  std::atomic<bool> connected_{false};
  std::string host_;
  int port_ = 0;
  std::atomic<uint64_t> lastReceiveMs_{0};

 private:
  std::string ReadPeerAddress() const;
  int SendPieces(const void* data, int length, int pieceBytes, int stallMs);
  // Under sendMutex_: writes every byte, `pieceBytes` at most per piece (0:
  // one piece); the bytes written or -1 (the socket is then shut down).
  int WriteLocked(const char* data, size_t length, int pieceBytes, int stallMs);
  // Under sendMutex_: writes every byte of the `count` entries (none empty),
  // which it advances past what each system call took; false on an error
  // or a stall (the socket is then shut down).
  bool WriteVecLocked(iovec* vec, size_t count, int stallMs);
  // Under sendMutex_: the parts joined behind the batch (written when it
  // grew past kBatchBytes); their length, or -1 when that write failed.
  int AddToBatchLocked(std::initializer_list<std::string_view> parts);
  // Under sendMutex_: the batch's bytes; false when they could not be written.
  bool FlushBatchLocked();

  std::recursive_mutex sendMutex_;
  std::thread::id batchThread_;  // the thread whose sends are collected, under sendMutex_
  std::string batch_;
  std::string peer_;  // read once when the connection is taken
  int lookAgainUs_ = 0;  // for the next Receive; owning thread only
};

}  // namespace rgate
