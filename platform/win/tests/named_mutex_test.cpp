/*
 * Exercises mutexes shared by name between processes, and events shared by threads of one process.
 * Forked children play the other process and report through their exit code or a pipe, because a
 * failed expectation in a child wouldn't reach the parent. The mutex tests run under a temporary
 * root, which the children inherit, so both sides meet at the same names.
 */
#include "platform/win/named_mutex.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/tests/temp_root.h"

namespace win {
namespace {

struct NamedMutexTest : ::testing::Test {
  TempRoot root;
};

// Runs `body` in a forked child and gives its exit code.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  // _exit ends the child here, so it doesn't return into its copy of the test and run the rest of
  // it.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which can't be mistaken for the expected exit code 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(NamedMutexTest, AnotherProcessIsToldItExistsAndWaitsForTheOwner) {
  NamedMutex mine("Recorder", true);
  ASSERT_TRUE(mine.IsValid());
  EXPECT_FALSE(mine.AlreadyExisted());
  EXPECT_TRUE(mine.IsOwned());

  EXPECT_EQ(InChild([] {
              NamedMutex other("Recorder", true);
              return other.IsValid() && other.AlreadyExisted() && !other.IsOwned() &&
                             !other.Lock(30)
                         ? 0
                         : 1;
            }),
            0);
  // Names are case-sensitive, as on Windows.
  EXPECT_EQ(InChild([] { return NamedMutex("recorder").AlreadyExisted() ? 1 : 0; }), 0);

  // Ownership is recursive for the handle and passes on at the last Unlock.
  EXPECT_TRUE(mine.Lock(0));
  // The constructor took the mutex once and Lock(0) took it again, so this first Unlock leaves one
  // hold and the child below is still refused. The second Unlock frees it, and a third has nothing
  // to release and returns false.
  EXPECT_TRUE(mine.Unlock());
  EXPECT_EQ(InChild([] { return NamedMutex("Recorder").Lock(0) ? 1 : 0; }), 0);
  EXPECT_TRUE(mine.Unlock());
  EXPECT_FALSE(mine.Unlock());
  EXPECT_EQ(InChild([] { return NamedMutex("Recorder").Lock(0) ? 0 : 1; }), 0);
}

TEST_F(NamedMutexTest, KilledOwnerDoesNotBlock) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    NamedMutex held("Collector", true);
    const char ok = held.IsOwned() ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    while (true) ::pause();
  }
  char ok = 0;
  // The read blocks until the child has tried to take the mutex, so the checks below can't run too
  // early.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  {
    NamedMutex waiting("Collector");
    EXPECT_TRUE(waiting.AlreadyExisted());
    EXPECT_FALSE(waiting.Lock(0));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so its lock is already gone and a wait of zero is enough.
    EXPECT_TRUE(waiting.Lock(0));  // the kernel dropped the dead owner's lock
  }
  // The block above has closed the last handle, so the name counts as new again although its owner
  // never released it.
  EXPECT_FALSE(NamedMutex("Collector").AlreadyExisted());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(NamedMutexTest, SingleInstanceAndStartedProgramsDoNotInheritTheLock) {
  EXPECT_TRUE(IsFirstInstance("Journal"));
  EXPECT_FALSE(IsFirstInstance("Journal"));  // the first handle stays open
  EXPECT_EQ(InChild([] { return IsFirstInstance("Journal") ? 1 : 0; }), 0);

  auto held = std::make_unique<NamedMutex>("Avoid Second", true);
  const auto pid = StartProcess("sleep 30");
  ASSERT_TRUE(pid);
  // This was the only handle meant to hold the name. If the name still exists afterwards, the
  // running sleep has kept a copy.
  held.reset();
  // The child closes its inherited copies during exec, which may still be
  // finishing when the spawn returns: an inherited lock would never go.
  bool existed = true;
  // Allows up to 200 tries with 10 ms between them, about two seconds. The temporary handle closes
  // before the next try, so the loop doesn't keep the name alive itself.
  for (int i = 0; i < 200 && existed; ++i) {
    existed = NamedMutex("Avoid Second").AlreadyExisted();
    if (existed) Sleep(10);
  }
  EXPECT_FALSE(existed);
  EXPECT_TRUE(EndProcess(*pid, 0));
}

TEST_F(NamedMutexTest, NamesStayInsideTheRunFolder) {
  for (const char* name : {"Global\\RecFS Disk File", "../../escape", "..", "/etc/x", ".hidden"}) {
    NamedMutex mutex(name);
    EXPECT_TRUE(mutex.IsValid()) << name;
  }
  EXPECT_FALSE(NamedMutex("").IsValid());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    if (entry.is_regular_file()) {
      // Separators and dots in a name must not make subfolders, lead to another folder or produce
      // a hidden file.
      EXPECT_EQ(entry.path().parent_path(), RunDirectory()) << entry.path();
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
  }
}

TEST(Event, AutoAndManualReset) {
  Event autoReset(false);
  EXPECT_FALSE(autoReset.Wait(0));
  autoReset.Set();
  EXPECT_TRUE(autoReset.Wait(0));
  EXPECT_FALSE(autoReset.Wait(0));  // one wait took it

  Event manual(true, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(10));

  std::thread waiter([&] { EXPECT_TRUE(manual.Wait()); });
  // A manual event stays set, so the waiter gets through whether it starts waiting before or after
  // this call.
  manual.Set();
  waiter.join();
}

}  // namespace
}  // namespace win
