#pragma once
// One connection slot of the live-stream port: its socket, the bytes
// received and not yet parsed, and the queue of pieces waiting to be sent.
// Each piece is a buffer of its own, kept until the kernel took all of it,
// so that a new pass never overwrites bytes still waiting. Everything in a
// slot is guarded by its lock; the generation changes at every close, so an
// event meant for an earlier connection of the slot is recognised.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "remotegate/live_channels.h"

namespace rgate {

class CLiveStreamHandler;

struct tagSTREAM_CONTEXT {
  static constexpr size_t kReceiveBytes = 4096;
  // A pass starts only while fewer pieces than this wait: the frames of
  // several passes leave in one system call.
  static constexpr size_t kPendingLimit = kLiveGatherBytes / kLivePieceBytes;

  std::mutex lock;
  int fd = -1;
  bool inUse = false;
  uint32_t generation = 0;
  std::string peer;
  char receive[kReceiveBytes] = {};
  size_t parse = 0;  // where the next record starts
  size_t end = 0;    // end of the data received
  std::deque<std::vector<uint8_t>> queue;  // pieces to send, oldest first
  size_t frontSent = 0;                    // bytes of the first piece already sent
  std::vector<std::vector<uint8_t>> spare;  // piece buffers for reuse
  bool idle = false;         // the last pass found no new frame
  uint64_t idleSinceMs = 0;
  std::unique_ptr<CLiveStreamHandler> handler;

  // Queues `length` bytes in pieces of at most `pieceBytes`.
  void Queue(const void* data, size_t length, size_t pieceBytes);
  // Drops every waiting piece (the buffers are kept for reuse).
  void ClearQueue();
};

}  // namespace rgate
