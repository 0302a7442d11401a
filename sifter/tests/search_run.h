#pragma once
// Helpers of the tests on the search recording: times, and a search run to
// its end with the hits it reported.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/recstore/tests/test_support.h"
#include "sifter/search_engine.h"

namespace sifter::testing {

inline recstore::SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second = 0) {
  return win::MakeSystemTime(year, month, day, hour, minute, second);
}

struct Hit {
  int64_t offset;
  tagSEARCH_FRAME_HEADER header;
};

// Runs a search to its end and gives its hits.
inline std::vector<Hit> Search(CSearchEngine& engine, MotionSearch search) {
  std::vector<Hit> hits;
  std::mutex lock;
  std::string reason;
  EXPECT_TRUE(engine.StartMotionSearch(
      search,
      [&](int64_t offset, int, const tagSEARCH_FRAME_HEADER& h) {
        std::lock_guard guard(lock);
        hits.push_back({offset, h});
      },
      {}, &reason))
      << reason;
  engine.WaitForEnd();
  EXPECT_EQ(engine.progressPosition(), engine.progressRange()) << "the whole span once ended";
  return hits;
}

inline int64_t Ms(const recstore::SYSTEMTIME& t) {
  return static_cast<int64_t>(LocalSeconds(t)) * 1000 + t.wMilliseconds;
}

}  // namespace sifter::testing
