// The database with a writer process beside its readers: killed writers, and
// a reader process working while the recorder records.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "platform/recstore/tests/test_support.h"
#include "platform/win/systime.h"

namespace recstore::testing {
namespace {

struct Report {
  uint64_t n;
  uint32_t tick;
  uint32_t position;
  char path[kMaxPath];
};

// Runs the writer in a child process: frames from `from` on (to `to`, or
// until killed), each reported through the pipe once SaveImageToDB_POS took it.
pid_t StartWriter(const Stream& s, const StoreOptions& o, uint64_t from, uint64_t to, int pipeOut,
                  useconds_t pause) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  {
    CMP4DB db;
    db.SetStoreOptions(o);
    if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) ::_exit(3);
    for (uint64_t n = from; n < to; ++n) {
      Report r{};
      r.n = n;
      if (s.Save(db, n, r.path, &r.position) != 1) ::_exit(4);
      r.tick = win::GetTickCount();
      if (::write(pipeOut, &r, sizeof r) != sizeof r) ::_exit(5);
      if (pause) ::usleep(pause);
    }
    db.CloseSaveDataBase();
  }
  ::_exit(0);
}

std::vector<Report> Drain(int pipeIn) {
  std::vector<Report> out;
  Report r;
  while (::read(pipeIn, &r, sizeof r) == sizeof r) out.push_back(r);
  return out;
}

// Four cameras at 30 frames a second, a key frame every 30 frames.
Stream FourCamerasAt30() {
  Stream s;
  s.cameras = 4;
  s.stepMs = 33;
  s.gop = 30;
  return s;
}

class ProcessTest : public StoreTest {};

TEST_F(ProcessTest, AKilledWriterLosesAtMostTheLastSecond) {
  const Stream s = FourCamerasAt30();
  const StoreOptions o = SmallStore("D", 400, 64u << 10);
  std::mt19937 random(12345);
  uint64_t recovered = 0;
  for (int round = 0; round < 25; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = StartWriter(s, o, recovered, ~uint64_t(0), fds[1], 150);
    ::close(fds[1]);
    ::usleep(useconds_t(std::uniform_int_distribution<int>(5, 120)(random)) * 1000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    const uint32_t killTick = win::GetTickCount();
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<Report> reports = Drain(fds[0]);
    ::close(fds[0]);

    // The next writer repairs the database when it opens it; a reader finds
    // a gap-free run of exactly the frames written.
    {
      CMP4DB repair;
      repair.SetStoreOptions(o);
      ASSERT_EQ(repair.CheckDataBase(), 0);
    }
    ASSERT_EQ(StoreProblems(), "") << "round " << round;
    std::vector<uint64_t> seen = ReadEveryFrame(s);
    ASSERT_GE(seen.size(), recovered) << "round " << round << ": frames of earlier rounds lost";
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i) << "round " << round;
    uint64_t mustHave = recovered;
    for (const Report& r : reports)
      if (win::TickDiff(killTick, r.tick) > 1000) mustHave = std::max(mustHave, r.n + 1);
    EXPECT_GE(seen.size(), mustHave) << "round " << round << ": more than a second lost";
    if (!reports.empty()) {
      EXPECT_LE(seen.size(), reports.back().n + 2) << "frames never written";
    }
    recovered = seen.size();
  }
  EXPECT_GT(recovered, 1000u);
}

// A volume change leaves the filled volume to be synced and sealed behind
// the writer: a writer killed right after the change loses none of the
// frames the filled volume took.
TEST_F(ProcessTest, AWriterKilledRightAfterAVolumeChangeKeepsTheVolumeItFilled) {
  const Stream s = FourCamerasAt30();
  const StoreOptions o = SmallStore("D", 40, 256u << 10);
  uint64_t recovered = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      CMP4DB db;
      db.SetStoreOptions(o);
      if (db.CheckDataBase() != 0 || db.OpenSaveDataBase() != 1) ::_exit(3);
      std::string first;
      for (uint64_t n = recovered;; ++n) {
        char path[kMaxPath] = {};
        uint32_t position = 0;
        if (s.Save(db, n, path, &position) != 1) ::_exit(4);
        if (first.empty()) first = path;
        if (first != path) {  // this frame opened the next volume
          if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(5);
          ::kill(::getpid(), SIGKILL);
        }
      }
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    uint64_t changedAt = 0;
    ASSERT_EQ(::read(fds[0], &changedAt, sizeof changedAt), ssize_t(sizeof changedAt));
    ::close(fds[0]);
    {
      CMP4DB repair;
      repair.SetStoreOptions(o);
      ASSERT_EQ(repair.CheckDataBase(), 0);
    }
    ASSERT_EQ(StoreProblems(), "");
    std::vector<uint64_t> seen = ReadEveryFrame(s);
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);
    EXPECT_GE(seen.size(), changedAt) << "frames of the filled volume lost";
    recovered = seen.size();
  }
}

TEST_F(ProcessTest, AReaderProcessFollowsTheRecordingAcrossADayChange) {
  Stream s;
  s.cameras = 4;
  s.stepMs = 1000;
  s.gop = 10;
  s.start = MakeTime(2024, 12, 31, 22, 30, 0);
  const uint64_t frames = 4ull * 3600 * 2;  // two hours, over midnight into 2025
  const StoreOptions o = SmallStore("DE", 40, 1u << 20);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = StartWriter(s, o, 0, frames, fds[1], 15);
  ::close(fds[1]);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);

  // While the writer runs: whatever the reader can see must be right.
  std::vector<Report> reports;
  std::mt19937 random(7);
  int checkedDirect = 0, checkedSeeks = 0, checkedKeys = 0, rounds = 0;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    ++rounds;
    Report r;
    while (::read(fds[0], &r, sizeof r) == sizeof r) reports.push_back(r);
    CMP4DB db;
    if (!db.OpenSearchDataBase()) continue;
    tagSAVEPARAM h{};
    if (!reports.empty()) {
      const Report& pick = reports[std::uniform_int_distribution<size_t>(0, reports.size() - 1)(random)];
      if (db.MovePositionDirect(pick.path, 0, pick.position, &h, nullptr)) {
        ASSERT_EQ(s.Check(h, ReadCurrent(db, &h)), pick.n);
        ++checkedDirect;
      }
    }
    for (uint32_t day : {20241231u, 20250101u}) {
      uint8_t map[768];
      std::memset(map, 0xFF, sizeof map);
      if (!db.GetDateInformation(int(day / 10000), int(day / 100 % 100), int(day % 100), map, 0, 0))
        continue;
      for (int c = 0; c < 4; ++c)
        for (int hour = 0; hour < 24; ++hour) {
          if (!map[c * 24 + hour]) continue;
          uint8_t minutes[60];
          ASSERT_EQ(db.GetMinuteInfomation(hour, c, minutes, 0), 1);
          for (int m = 0; m < 60; m += 17) {
            if (!minutes[m]) continue;
            SYSTEMTIME at = DayFromKey(day);
            at.wHour = uint16_t(hour);
            at.wMinute = uint16_t(m);
            at.wSecond = 7;
            if (!db.MoveFirstPosition(0, c, kAtOrAfterSecond, &at, &h, nullptr)) continue;  // not yet
            auto n = s.Check(h, ReadCurrent(db, &h));
            ASSERT_TRUE(n);
            EXPECT_EQ(s.Camera(*n), c);
            EXPECT_EQ(h.time.wMinute, m);
            EXPECT_EQ(h.time.wSecond, 7);
            ++checkedSeeks;
            if (h.keyFrame == 0) {
              tagSAVEPARAM key{};
              ASSERT_NE(db.GetCurrentIFrameHeader(&key, nullptr), 0);
              std::vector<uint8_t> keyData(key.dataLength);
              ASSERT_NE(db.GetCurrentIFrameData(keyData.data(), key.dataLength, nullptr, 0, nullptr), 0);
              auto k = s.Check(key, keyData);
              ASSERT_TRUE(k);
              EXPECT_EQ(*k, *n - 4 * (s.Index(*n) % 10));
              ++checkedKeys;
            }
            // A few steps on and back again land on the neighbours.
            if (db.MoveNextPosition(&h, nullptr) == 0) {
              auto next = s.Check(h, ReadCurrent(db, &h));
              ASSERT_TRUE(next);
              EXPECT_EQ(*next, *n + 4);
              ASSERT_EQ(db.MovePreviousPosition(&h, nullptr), 0);
              EXPECT_EQ(s.Check(h, ReadCurrent(db, &h)), n);
            }
          }
        }
    }
  }
  Report r;
  while (::read(fds[0], &r, sizeof r) == sizeof r) reports.push_back(r);
  ::close(fds[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(reports.size(), frames);
  EXPECT_GT(rounds, 3);
  EXPECT_GT(checkedSeeks, 0);
  EXPECT_GT(checkedKeys, 0);

  // Afterwards: both days, every hour, and the walk over midnight.
  CMP4DB db;
  ASSERT_EQ(db.OpenSearchDataBase(), 1);
  uint8_t days[31];
  ASSERT_EQ(db.GetMonthInfomation(2024, 12, days, 0), 1);
  EXPECT_EQ(days[30], 1);
  EXPECT_EQ(days[29], 0);
  ASSERT_EQ(db.GetMonthInfomation(2025, 1, days, 0), 1);
  EXPECT_EQ(days[0], 1);
  uint8_t map[768];
  ASSERT_EQ(db.GetDateInformation(2025, 1, 1, map, kDayMapCameraMajor, 0), 1);
  for (int c = 0; c < 32; ++c)
    for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(map[c * 24 + hour], c < 4 && hour == 0 ? 1 : 0);
  SYSTEMTIME first{};
  ASSERT_EQ(db.GetFirstDayOfSearchDB(&first, -1), 1);
  EXPECT_EQ(DayKey(first), 20241231u);
  tagSAVEPARAM h{};
  SYSTEMTIME at = MakeTime(2024, 12, 31, 23, 59, 58);
  ASSERT_NE(db.MoveFirstPosition(0, 2, kAtOrAfterSecond, &at, &h, nullptr), 0);
  std::vector<SYSTEMTIME> times;
  for (int i = 0; i < 4; ++i) {
    times.push_back(h.time);
    ASSERT_EQ(db.MoveNextPosition(&h, nullptr), 0);
  }
  EXPECT_TRUE(SameTime(times[2], MakeTime(2025, 1, 1, 0, 0, 0)));
  for (const Report& rep : reports) {
    if (rep.n % 997 != 0) {
      continue;
    }
    ASSERT_NE(db.MovePositionDirect(rep.path, 0, rep.position, &h, nullptr), 0);
    EXPECT_EQ(s.Check(h, ReadCurrent(db, &h)), rep.n);
  }
  EXPECT_EQ(ReadEveryFrame(s).size(), frames);
  EXPECT_EQ(StoreProblems(), "");
  (void)checkedDirect;
}

}  // namespace
}  // namespace recstore::testing

namespace recstore::testing {
namespace {

// A disk that stops taking writes (here: the file-size limit of the process)
// is reported through refused frames; the writer never crashes and takes
// frames again once the disk does.
TEST_F(ProcessTest, AFailingDiskIsReportedNotFatal) {
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    CMP4DB db;
    StoreOptions o = SmallStore("D", 8, 512u << 10);
    o.flushThread = false;
    o.flushBytes = 16u << 10;
    db.SetStoreOptions(o);
    if (db.OpenSaveDataBase() != 1) ::_exit(3);
    // The soft limit only: raising it again needs no privilege.
    struct rlimit limit = {200u << 10, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Stream s;
    int refused = 0;
    for (uint64_t n = 0; n < 3000; ++n) {
      if (s.Save(db, n) == 0) ++refused;
      if (n % 100 == 0) ::usleep(2000);
    }
    limit = {RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::usleep(1100 * 1000);  // the writer tries a failed disk again after a second
    int takenAfter = 0;
    for (uint64_t n = 3000; n < 3100; ++n) takenAfter += s.Save(db, n);
    db.CloseSaveDataBase();
    ::_exit(refused > 0 && takenAfter == 100 ? 0 : 10);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the writer crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // What reached the disk reads back whole.
  EXPECT_EQ(StoreProblems(), "");
  Stream s;
  for (uint64_t n : ReadEveryFrame(s)) EXPECT_LT(n, 3100u);
}

}  // namespace
}  // namespace recstore::testing
