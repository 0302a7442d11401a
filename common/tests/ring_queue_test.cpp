/*
 * Checks a queue of fixed-size slots that copies records in and out and refuses what it cannot
 * take instead of waiting. The single-threaded tests pass short texts through two helpers and
 * check order, fullness, the empty case, reset and the limits on length. The last test lets two
 * threads push while the test thread pops, and relies on a refused push being tried again.
 */
#include "common/ring_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace dvr {

namespace {

bool PushText(CRingQueue& queue, const std::string& text) {
  return queue.Push(static_cast<std::uint32_t>(text.size()), text.data());
}

std::string PopText(CRingQueue& queue) {
  // Pop is given no buffer size, so the buffer has to hold a whole slot. On an empty queue the
  // length is 0 and the result is an empty string.
  std::vector<char> buffer(queue.SlotSize(), '#');
  const std::uint32_t length = queue.Pop(buffer.data());
  return std::string(buffer.data(), length);
}

TEST(RingQueueTest, FullnessComesFromTheSlotsAndOrderIsKept) {
  CRingQueue queue(3, 8);
  EXPECT_TRUE(PushText(queue, "one"));
  EXPECT_TRUE(PushText(queue, "two"));
  EXPECT_TRUE(PushText(queue, "three"));
  EXPECT_FALSE(PushText(queue, "four")) << "a full queue drops the record";

  EXPECT_EQ(PopText(queue), "one");
  // With three slots this fourth record can only go where "one" was, so the pops that follow also
  // check that order survives the wrap to the first slot.
  EXPECT_TRUE(PushText(queue, "four")) << "one pop frees one slot";
  EXPECT_FALSE(PushText(queue, "five"));

  EXPECT_EQ(PopText(queue), "two");
  EXPECT_EQ(PopText(queue), "three");
  EXPECT_EQ(PopText(queue), "four");
  EXPECT_EQ(PopText(queue), "");
}

TEST(RingQueueTest, PopOnEmptyLeavesTheBufferUntouched) {
  CRingQueue queue(3, 8);
  char buffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_EQ(queue.Pop(buffer), 0u);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
}

TEST(RingQueueTest, ResetEmptiesTheQueue) {
  CRingQueue queue(3, 8);
  ASSERT_TRUE(PushText(queue, "one"));
  ASSERT_TRUE(PushText(queue, "two"));
  queue.Reset();
  EXPECT_EQ(PopText(queue), "");
  // Three accepted pushes show that Reset freed all three slots, not just the two that were in
  // use.
  for (const char* text : {"a", "b", "c"}) EXPECT_TRUE(PushText(queue, text));
  EXPECT_EQ(PopText(queue), "a");
}

TEST(RingQueueTest, RefusedRecordsLeaveTheQueueUnchanged) {
  CRingQueue queue(3, 8);
  ASSERT_TRUE(PushText(queue, "keep"));
  EXPECT_FALSE(PushText(queue, "123456789")) << "longer than a slot";
  EXPECT_FALSE(queue.Push(0, "x")) << "an empty record would read as a free slot";
  EXPECT_TRUE(PushText(queue, "12345678")) << "exactly one slot";
  EXPECT_EQ(PopText(queue), "keep");
  EXPECT_EQ(PopText(queue), "12345678");
  EXPECT_EQ(PopText(queue), "");
}

TEST(RingQueueTest, ConcurrentProducersLoseNothingThatWasAccepted) {
  // Sixteen slots for 40000 records make the producers run into a full queue, so the retry is
  // exercised as well.
  CRingQueue queue(16, sizeof(int));
  constexpr int kPerProducer = 20000;
  std::vector<std::thread> producers;
  for (int p = 0; p < 2; ++p) {
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        // The value carries its producer: producer 1 sends 20000 to 39999, and 20003 / 20000 gives
        // 1 again.
        const int value = p * kPerProducer + i;
        while (!queue.Push(sizeof value, &value)) std::this_thread::yield();
      }
    });
  }
  // Starting at -1 lets producer 0 pass the strict comparison with its first value, 0.
  std::vector<int> lastSeen(2, -1);
  int received = 0;
  // The loop ends only after 40000 records were received, so a lost record would keep it running.
  // A repeated one would fail the order check.
  while (received < 2 * kPerProducer) {
    int value = 0;
    if (queue.Pop(&value) == 0) continue;
    const int producer = value / kPerProducer;
    EXPECT_GT(value, lastSeen[producer]) << "records of one producer keep their order";
    lastSeen[producer] = value;
    ++received;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(queue.Pop(&received), 0u);
}

}  // namespace

}  // namespace dvr
