/*
 * Checks processor affinity on the test's own process and the lookup of the running program's
 * folder.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>

#include "common/module_folder.h"
#include "common/process_affinity.h"

namespace dvr {

namespace {

TEST(ProcessTest, AffinityOfTheOwnProcess) {
  cpu_set_t current;
  ASSERT_EQ(sched_getaffinity(0, sizeof current, &current), 0);
  std::uint64_t mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu) {
    // The mask holds only processors already allowed. The one is 64 bits wide because shifting an
    // int by 32 or more is undefined.
    if (CPU_ISSET(cpu, &current)) mask |= std::uint64_t{1} << cpu;
  }
  EXPECT_TRUE(SetWindowProcessAffinity(0, mask));
  EXPECT_TRUE(SetWindowProcessAffinity(getpid(), mask));
  EXPECT_FALSE(SetWindowProcessAffinity(0, 0)) << "no processor at all";
  EXPECT_FALSE(SetWindowProcessAffinity(999999999, mask)) << "no such process";
}

TEST(ProcessTest, ModuleFolderIsTheProgramsFolder) {
  const std::filesystem::path folder = GetModuleFolder();
  // Relies on the test program being named common_tests.
  EXPECT_TRUE(std::filesystem::exists(folder / "common_tests")) << folder;
  const auto before = std::filesystem::current_path();
  ASSERT_TRUE(SetCurrentDirToModule());
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), folder));
  // The working directory belongs to the whole process, so later tests need it put back.
  std::filesystem::current_path(before);
}

}  // namespace

}  // namespace dvr
