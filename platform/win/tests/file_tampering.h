#pragma once
// Tampering with a file the programs trust (settings, hive, key): each way
// another user could have written it, and the check that the file is then
// refused with a line on standard error that names it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/win/private_files.h"

namespace win::testing {

inline constexpr uid_t kOtherUser = 65534;

struct Tampering {
  const char* name;
  bool needsRoot;
  std::function<void(const std::filesystem::path&)> apply;
};

inline const Tampering kTamperings[] = {
    {"group may write", false, [](const auto& f) { ::chmod(f.c_str(), 0620); }},
    {"others may write", false, [](const auto& f) { ::chmod(f.c_str(), 0606); }},
    {"another user's file", true,
     [](const auto& f) { ASSERT_EQ(::chown(f.c_str(), kOtherUser, kOtherUser), 0); }},
};

// Reads the trusted value, tampers with the file and expects the read to
// find nothing and one line on standard error that names the file.
inline void ExpectRefusedWhenTampered(const std::filesystem::path& file,
                                      const std::function<bool()>& readsTheValue,
                                      const std::function<bool()>& writes) {
  for (const Tampering& t : kTamperings) {
    SCOPED_TRACE(t.name);
    if (t.needsRoot && ::geteuid() != 0) {
      std::printf("skipped \"%s\": changing a file's owner needs root\n", t.name);
      continue;
    }
    ::chmod(file.c_str(), 0600);
    ASSERT_EQ(::chown(file.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(DistrustReason(file).empty());
    ASSERT_TRUE(readsTheValue());
    t.apply(file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readsTheValue());
    EXPECT_FALSE(writes());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file.string() + ": refused"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
  }
}

}  // namespace win::testing
