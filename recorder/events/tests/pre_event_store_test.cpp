/*
 * Checks which frames the pre-event store keeps and the order in which a flush returns them. Each
 * test sets camera fields, feeds numbered one-byte frames through Keep and compares the text from
 * Flush, such as "K1 3 4 5 ". Taking frames empties the store, so a second Flush gives an empty
 * string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/events/pre_event_store.h"

namespace events {

namespace {

class PreEventStoreTest : public ::testing::Test {
 protected:
  void Keep(int sequence, bool key, int saving = 0, int postEvent = 0) {
    uint8_t byte = static_cast<uint8_t>(sequence);
    store.KeepPreEventFrame(saving, win::SYSTEMTIME{}, 352, 240, key ? 0 : 1, key ? 1 : 0,
                            sequence, &byte, 1, postEvent);
  }
  // The sequences a flush hands out, key frames marked with K.
  std::string Flush() {
    std::string out;
    while (const tagPREEVENT_FRAME* f = store.TakePreEventFrame(1)) {
      out += (f->keyFlag ? "K" : "") + std::to_string(f->sequence) + " ";
      // Ends the loop if the store keeps returning frames, so a broken store fails the comparison
      // instead of hanging.
      if (out.size() > 200) break;
    }
    return out;
  }
  // Must stay declared before the store, which is built with its address.
  dvr::config::tagCAMERA_CONFIG camera;
  CPreEventStore store{&camera};
};

TEST_F(PreEventStoreTest, FlushGivesTheKeyFrameThenTheRingFromTheOldest) {
  camera.preSave = 3;
  Keep(1, true);
  // The ring has room for three inter frames, so 2 falls out and 3, 4 and 5 remain.
  for (int s = 2; s <= 5; ++s) Keep(s, false);
  EXPECT_EQ(store.GetKeySlot(0).sequence, 1);
  EXPECT_EQ(Flush(), "K1 3 4 5 ");
  EXPECT_EQ(Flush(), "");
  EXPECT_EQ(store.TakePreEventFrame(0), nullptr);
}

TEST_F(PreEventStoreTest, SkipsThinTheRingAndFramesBeforeAKeyFrameNeverCome) {
  camera.preSave = 5;
  camera.preSkips = 2;
  Keep(7, false);
  Keep(8, false);  // no key frame yet: dropped
  Keep(9, true);
  // Two frames are skipped after a kept one: 10 stays, 11 and 12 go, 13 stays.
  for (int s : {10, 11, 12, 13}) Keep(s, false);
  EXPECT_EQ(Flush(), "K9 10 13 ");
}

TEST_F(PreEventStoreTest, FramesStoredOnArrivalAreNotHandedOutAgain) {
  camera.preSave = 4;
  Keep(1, true, 1);
  Keep(2, false, 1);
  Keep(3, false, 0);
  EXPECT_EQ(Flush(), "3 ");
  camera.preSave = 0;
  Keep(4, false);
  EXPECT_EQ(Flush(), "");
}

TEST_F(PreEventStoreTest, InterFramesWhoseKeyFrameWasOverwrittenArePassedOver) {
  camera.preSave = 10;
  Keep(1, true);   // key slot 0
  Keep(2, false);
  Keep(3, true);   // key slot 1
  Keep(4, false);
  Keep(5, true);   // key slot 0 again: frame 2 cannot be decoded any more
  Keep(6, false);
  EXPECT_EQ(Flush(), "K3 4 K5 6 ");
}

}  // namespace

}  // namespace events
