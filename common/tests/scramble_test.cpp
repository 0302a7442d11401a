/*
 * Checks that scrambling a text can be undone, that its stored form stays fixed, and that
 * printable text becomes bytes a text record can hold. The first three tests call the functions
 * with explicit keys or a default-built one. The last reads the key from the system configuration,
 * first with no values written and then with values the test writes itself.
 */
#include "common/scramble.h"

#include <gtest/gtest.h>

#include <string>

#include "common/system_scramble_key.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace dvr {

namespace {

TEST(ScrambleTest, RoundTripOverEveryByteAndLength) {
  for (ScrambleKey key : {ScrambleKey{}, ScrambleKey{0, 0}, ScrambleKey{200, 7}}) {
    for (std::size_t length = 0; length <= 513; ++length) {
      std::string text(length, '\0');
      // Since 7 is odd, any 256 neighbouring positions hold each byte value once. Adding the
      // length shifts the pattern from one text to the next.
      for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 7 + length) % 256);
      const std::string scrambled = ScrambleText(key, text);
      ASSERT_EQ(scrambled.size(), length);
      ASSERT_EQ(UnscrambleText(key, scrambled), text) << "length " << length;
    }
  }
}

TEST(ScrambleTest, KnownValueFixesTheStoredForm) {
  // Other programs and stored user records rely on this exact form:
  // even positions add the key, odd positions subtract it, then XOR 0xED - 13.
  const std::string scrambled = ScrambleText({}, "ab");
  EXPECT_EQ(scrambled, std::string("\x8E\xB5"));
  EXPECT_NE(ScrambleText({}, "password"), "password");
}

TEST(ScrambleTest, PrintableTextScramblesToBytesThatRecordsKeep) {
  // Positions 0 and 1 cover both the adding and the subtracting case. Only the last byte is looked
  // at, as the leading 'x' just moves the character to the odd position.
  for (int position = 0; position < 2; ++position) {
    for (int c = 0x20; c < 0x7F; ++c) {
      std::string text(static_cast<std::size_t>(position), 'x');
      text += static_cast<char>(c);
      const auto out = static_cast<unsigned char>(ScrambleText({}, text).back());
      // Control characters, the blank, quotes and the signs , = ; are ruled out.
      EXPECT_TRUE(out > 0x20 && out != 0x7F && out != ',' && out != '"' && out != '\'' &&
                  out != '=' && out != ';')
          << "character " << c << " at position " << position << " gives " << int(out);
    }
  }
}

TEST(ScrambleTest, SystemKeyComesFromTheConfigurationWithSharedDefaults) {
  TempRoot root;
  const ScrambleKey defaults = SystemScrambleKey();
  EXPECT_EQ(defaults.key, kDefaultScrambleKey);
  EXPECT_EQ(defaults.base, kDefaultScrambleBase);

  const auto file = win::WindowsDirectory() / "halvane.dat";
  // The section is written once as "SYSTEM" and once as "System". Both values must be found,
  // because section names do not depend on case.
  ASSERT_TRUE(win::WritePrivateProfileInt("SYSTEM", "ScrambleKey", 21, file));
  // 0x1C0 does not fit in one byte: 0x1C0 & 0xFF leaves the 0xC0 expected below.
  ASSERT_TRUE(win::WritePrivateProfileInt("System", "ScrambleBase", 0x1C0, file));
  const ScrambleKey configured = SystemScrambleKey();
  EXPECT_EQ(configured.key, 21);
  EXPECT_EQ(configured.base, 0xC0) << "low 8 bits";
}

}  // namespace

}  // namespace dvr
