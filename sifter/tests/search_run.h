#pragma once
// Helpers of the tests on the search recording: times, and a search run to
// its end with the hits it reported.

#include <gtest/gtest.h>

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "sifter/search_engine.h"

namespace sifter::testing {

inline recstore::SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second = 0) {
  recstore::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  return t;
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
  return hits;
}

inline int64_t Ms(const recstore::SYSTEMTIME& t) {
  std::tm tm{};
  tm.tm_year = t.wYear - 1900;
  tm.tm_mon = t.wMonth - 1;
  tm.tm_mday = t.wDay;
  tm.tm_hour = t.wHour;
  tm.tm_min = t.wMinute;
  tm.tm_sec = t.wSecond;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm)) * 1000 + t.wMilliseconds;
}

}  // namespace sifter::testing
