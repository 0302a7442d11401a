// The installer's volume settings of database.ini.

#include "platform/recstore/store_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/recstore/tests/test_support.h"

namespace recstore::testing {
namespace {

// Writes a settings file for each case, or none, and compares the volume size and slot count
// ReadStoreSettings returns with the expected ones.
class StoreSettingsTest : public StoreTest {};

TEST_F(StoreSettingsTest, VolumeSizeAndSlotsComeFromTheFileWithinBounds) {
  const StoreOptions defaults;
  // A value out of bounds or not a number gives the default, not the nearest bound: 256 KB is
  // taken, 255 is not, and 4194304 KB is 2^32 bytes, one too many for uint32_t.
  struct Case {
    const char* text;  // the file's [Volumes] lines; null: no file
    uint32_t volumeBytes;
    uint32_t slots;
  } cases[] = {
      {nullptr, defaults.volumeBytes, defaults.slotsPerDisk},
      {"SizeKB=1024\nSlots=4\n", 1u << 20, 4},
      {"SizeKB=256\n", 256u << 10, defaults.slotsPerDisk},
      {"SizeKB=255\nSlots=1\n", defaults.volumeBytes, defaults.slotsPerDisk},
      {"SizeKB=4194304\nSlots=100000\n", defaults.volumeBytes, defaults.slotsPerDisk},
      {"SizeKB=-5\nSlots=two\n", defaults.volumeBytes, defaults.slotsPerDisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    std::filesystem::remove(StoreSettingsFile());
    // The temporary stream closes with this statement, so the text is written out before the read
    // below.
    if (c.text) std::ofstream(StoreSettingsFile()) << "[Volumes]\n" << c.text;
    const StoreOptions o = ReadStoreSettings();
    EXPECT_EQ(o.volumeBytes, c.volumeBytes);
    EXPECT_EQ(o.slotsPerDisk, c.slots);
  }
}

}  // namespace
}  // namespace recstore::testing
