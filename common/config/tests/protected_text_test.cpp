// The machine key protects secrets only while nobody else could have written it.
#include "common/config/protected_text.h"

#include <gtest/gtest.h>

#include "platform/win/paths.h"
#include "platform/win/tests/file_tampering.h"
#include "platform/win/tests/temp_root.h"

namespace dvr::config {
namespace {

TEST(ProtectedText, AMachineKeyAnotherUserCouldHaveWrittenIsRefused) {
  TempRoot root;
  const std::string sealed = ProtectText("secret");
  ASSERT_TRUE(IsProtectedForm(sealed));
  win::testing::ExpectRefusedWhenTampered(
      win::SystemRoot() / "secrets" / "machine.key",
      [&] { return UnprotectText(sealed) == "secret"; },
      [] { return !ProtectText("other").empty(); });
}

}  // namespace
}  // namespace dvr::config
