#pragma once
// One record slot in shared memory with a single writer and any number of
// readers in other processes. The slot has two buffers; the writer fills the
// one readers are not pointed at, then points them at it. Each buffer carries
// a sequence counter that is odd while the buffer is being written, so a
// reader that copied a buffer knows afterwards whether the copy is whole.
// Readers never block the writer and never read past a buffer, whatever its
// length fields say.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sharedfeed {

template <typename Record, size_t DataCapacity, size_t TextCapacity>
struct SeqSlot {
  struct Buffer {
    uint32_t sequence;  // odd while written
    uint32_t content;   // SlotContent
    uint32_t dataLength;
    uint32_t textLength;
    Record record;
    std::array<uint8_t, DataCapacity> data;
    std::array<uint8_t, TextCapacity> text;
  };
  uint32_t current;  // index of the buffer readers take
  uint32_t reserved;
  Buffer buffers[2];
};

enum SlotContent : uint32_t {
  kNothing = 0,
  kRecord = 1,     // the record with its data and text
  kElsewhere = 2,  // the record only: its data and text are in another slot
};

enum class SlotRead { kOk, kElsewhere, kEmpty, kTooSmall, kBusy };

template <typename T>
std::atomic_ref<T> Atomic(T& value) {
  return std::atomic_ref<T>(value);
}

// What the one writer knows of a slot: the buffer readers are pointed at and
// each buffer's counter. Kept in the writer's own memory, so that a
// publication writes the shared slot without first reading it back (its
// pages are seldom in the cache or the TLB when the next frame comes).
struct SlotWriterState {
  uint32_t current = 0;
  uint32_t sequences[2] = {};
};

// Writer side: the state of a slot the writer has just taken. A counter left
// odd by a writer that died while writing is moved on to the next even
// value, so that the buffer reads whole again once it is rewritten.
template <typename Record, size_t D, size_t T>
SlotWriterState SlotAdopt(SeqSlot<Record, D, T>& slot) {
  SlotWriterState state;
  state.current = Atomic(slot.current).load(std::memory_order_acquire) & 1;
  for (uint32_t index = 0; index < 2; ++index) {
    const uint32_t sequence =
        Atomic(slot.buffers[index].sequence).load(std::memory_order_relaxed);
    state.sequences[index] = sequence + (sequence & 1);
  }
  return state;
}

// A slot's pages are seldom in the TLB when the next frame comes: one line
// of each page after the first asked for before a large copy lets their
// lookups overlap, instead of each waiting until the copy reaches its page.
inline void PrefetchPagesForWriting(uint8_t* to, uint32_t length) {
  constexpr uint32_t kPage = 4096;
  for (uint32_t at = kPage; at < length; at += kPage) __builtin_prefetch(to + at, 1);
}

// Data of this size or more (the pictures of a screen of 16 cells or fewer,
// and the largest key frames) is written past the processor's caches: the
// two buffers of 32 cameras' slots (4 MiB and more) no longer stay in the
// shared cache until a camera's next record, so each store would first fetch
// its line from memory only to write over it, and readers take the record
// later from memory either way. Smaller records (inter frames, most key
// frames, the pictures of a 33-cell screen) are copied through the caches,
// which still hold their lines.
constexpr uint32_t kDataPastCaches = 65536;

// Copies with non-temporal stores where the processor has them. The fences
// keep the stores in order with the counter's: none may be seen before the
// odd counter that comes before it, all are seen before the even one after.
inline void CopyPastCaches(uint8_t* to, const uint8_t* from, size_t n) {
#if defined(__x86_64__)
  _mm_sfence();
  const size_t head = std::min<size_t>(n, -reinterpret_cast<uintptr_t>(to) & 63);
  std::memcpy(to, from, head);
  size_t at = head;
  for (; at + 64 <= n; at += 64)
    for (size_t k = 0; k < 64; k += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + at + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + k)));
  std::memcpy(to + at, from + at, n - at);
  _mm_sfence();
#else
  std::memcpy(to, from, n);
#endif
}

// Writer side: publishes a record with its data and text. The caller checks
// the data length against the capacity; text beyond the capacity is cut.
template <typename Record, size_t D, size_t T>
void SlotPublish(SeqSlot<Record, D, T>& slot, SlotWriterState& state, const Record& record,
                 const void* data, uint32_t dataLength, const void* text, uint32_t textLength,
                 SlotContent content = kRecord) {
  const uint32_t index = 1 - state.current;
  auto& buffer = slot.buffers[index];
  const uint32_t sequence = state.sequences[index];
  Atomic(buffer.sequence).store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);

  dataLength = data ? std::min<uint32_t>(dataLength, D) : 0;
  textLength = text ? std::min<uint32_t>(textLength, T) : 0;
  buffer.content = content;
  buffer.dataLength = dataLength;
  buffer.textLength = textLength;
  std::memcpy(&buffer.record, &record, sizeof(Record));
  if (dataLength) {
    PrefetchPagesForWriting(buffer.data.data(), dataLength);
    if (dataLength >= kDataPastCaches)
      CopyPastCaches(buffer.data.data(), static_cast<const uint8_t*>(data), dataLength);
    else
      std::memcpy(buffer.data.data(), data, dataLength);
  }
  if (textLength) std::memcpy(buffer.text.data(), text, textLength);

  Atomic(buffer.sequence).store(sequence + 2, std::memory_order_release);
  Atomic(slot.current).store(index, std::memory_order_release);
  state.sequences[index] = sequence + 2;
  state.current = index;
}

// Writer side: the slot holds nothing from now on.
template <typename Record, size_t D, size_t T>
void SlotClear(SeqSlot<Record, D, T>& slot, SlotWriterState& state) {
  SlotPublish(slot, state, Record{}, nullptr, 0, nullptr, 0, kNothing);
}

struct SlotCopy {
  uint32_t dataLength = 0;  // bytes copied into the data buffer
  uint32_t textLength = 0;  // bytes copied into the text buffer (cut to its size)
};

// Reader side: copies the current record whole. The data must fit the given
// buffer (kTooSmall otherwise); the text is cut to its buffer. kElsewhere
// copies the record alone. kBusy when the writer kept overwriting the buffer
// during every attempt.
template <typename Record, size_t D, size_t T>
SlotRead SlotFetch(const SeqSlot<Record, D, T>& slotConst, Record* record, void* data,
                   size_t dataSize, void* text, size_t textSize, SlotCopy* copied) {
  auto& slot = const_cast<SeqSlot<Record, D, T>&>(slotConst);
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint32_t index = Atomic(slot.current).load(std::memory_order_acquire) & 1;
    auto& buffer = slot.buffers[index];
    uint32_t before = Atomic(buffer.sequence).load(std::memory_order_acquire);
    if (before & 1) continue;

    SlotRead result = SlotRead::kOk;
    uint32_t content = buffer.content;
    uint32_t dataLength = std::min<uint32_t>(buffer.dataLength, D);
    uint32_t textLength = std::min<uint32_t>(buffer.textLength, T);
    if (content == kElsewhere) {
      result = SlotRead::kElsewhere;
      if (record) std::memcpy(record, &buffer.record, sizeof(Record));
    } else if (content != kRecord) {
      result = SlotRead::kEmpty;
    } else if (dataLength > dataSize || (dataLength && !data)) {
      result = SlotRead::kTooSmall;
    } else {
      if (record) std::memcpy(record, &buffer.record, sizeof(Record));
      if (dataLength) std::memcpy(data, buffer.data.data(), dataLength);
      textLength = text ? static_cast<uint32_t>(std::min<size_t>(textLength, textSize)) : 0;
      if (textLength) std::memcpy(text, buffer.text.data(), textLength);
    }

    std::atomic_thread_fence(std::memory_order_acquire);
    if (Atomic(buffer.sequence).load(std::memory_order_relaxed) != before) continue;
    if (result == SlotRead::kOk && copied) *copied = {dataLength, textLength};
    if (result == SlotRead::kElsewhere && copied) *copied = {};
    return result;
  }
  return SlotRead::kBusy;
}

}  // namespace sharedfeed
