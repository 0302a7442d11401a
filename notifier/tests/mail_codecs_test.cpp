// The mail encodings: base64 lines, quoted-printable with dot transparency
// applied after it, HMAC-MD5 and the CRAM-MD5 answer.
#include "notifier/mail_codecs.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace notifier {
namespace {

TEST(MailCodecs, Base64OfFiftySevenBytesIsOneLineOfSeventySix) {
  // 57 bytes are 19 groups of three, which give 19 * 4 = 76 characters; the CRLF makes 78. A 58th
  // byte needs a padded group of four and a CRLF of its own.
  const std::string bytes(57, '\xA5');
  const std::string lines = Base64Lines(bytes);
  EXPECT_EQ(lines.size(), 78u);
  EXPECT_EQ(lines.find("\r\n"), 76u);
  EXPECT_EQ(Base64Lines(std::string(58, 'x')).size(), 78u + 4 + 2) << "58 bytes take a second line";
  EXPECT_EQ(Base64Decode(lines.substr(0, 76)), bytes);
}

TEST(MailCodecs, Base64DecodeRefusesWhatIsNotBase64) {
  // In turn: a length that is no multiple of four, data after padding, a character outside the
  // alphabet, and padding at the start.
  for (const char* bad : {"abc", "ab=c", "a*cd", "=abc"}) EXPECT_FALSE(Base64Decode(bad)) << bad;
  EXPECT_EQ(Base64Decode("VXNlcm5hbWU6"), "Username:");
  EXPECT_EQ(Base64Decode("YQ=="), "a");
}

TEST(MailCodecs, QuotedPrintableThenDotsGiveBackTheText) {
  struct Case {
    std::string text, encoded;
  };
  // A blank or tab is encoded only where it ends a line or the text, since transports may strip it
  // there; "=" and bytes above 127 are encoded wherever they stand.
  const Case cases[] = {
      {"a=b", "a=3Db"},
      {"end blank \r\nnext", "end blank=20\r\nnext"},
      {"tab\t", "tab=09"},
      {"\xC3\xA9t\xC3\xA9", "=C3=A9t=C3=A9"},
      {".\r\n.x", ".\r\n.x"},  // a lone "." stays one character before the stuffing
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedPrintable(c.text), c.encoded) << c.text;

  const std::string longLine(100, 'x');
  const std::string encoded = QuotedPrintable(longLine);
  // The first line holds 75 characters and the "=" of the soft break, 76 in all. The other 25
  // follow, so the 100 characters grow by just the three of "=\r\n".
  EXPECT_EQ(encoded.substr(75, 3), "=\r\n") << "a soft break keeps lines at 76";
  EXPECT_EQ(encoded.size(), 100u + 3);

  // Dots are doubled last, on the finished lines, and only at a line's start: "." becomes "..",
  // "..two" becomes "...two", and the dot ending "last." stays single.
  EXPECT_EQ(StuffDots(QuotedPrintable(ToCrlf("first\n.\n..two\nlast."))),
            "first\r\n..\r\n...two\r\nlast.");
  EXPECT_EQ(StuffDots(".lead"), "..lead");
}

TEST(MailCodecs, LineEndsBecomeCrlf) {
  // A lone LF and a lone CR each become CRLF, while an existing CRLF is not doubled.
  EXPECT_EQ(ToCrlf("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
}

std::string Hex(const std::array<uint8_t, 16>& digest) {
  std::string text;
  for (const uint8_t b : digest) {
    // Two hex digits and the terminating zero that snprintf writes.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

TEST(MailCodecs, HmacMd5GivesTheRfc2104Digests) {
  // The message comes first and the key second; swapping them gives another digest.
  EXPECT_EQ(Hex(HmacMd5("Hi There", std::string(16, '\x0b'))), "9294727a3638bb1c13f48ef8158bfc9d");
  EXPECT_EQ(Hex(HmacMd5("what do ya want for nothing?", "Jefe")), "750c783e6ab0b503eaa86e310a5db738");
  // A key longer than a block is first replaced by its MD5 (RFC 2202, case 6).
  EXPECT_EQ(Hex(HmacMd5("Test Using Larger Than Block-Size Key - Hash Key First",
                        std::string(80, '\xaa'))),
            "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
}

TEST(MailCodecs, CramMd5AnswersTheUserAndTheChallengesDigest) {
  // The challenge is the HMAC message and the password its key. The decoded answer is the user, a
  // blank and the digest in hex.
  const std::string challenge = "<1896.697170952@postoffice.reston.mci.com>";
  EXPECT_EQ(Base64Decode(CramMd5Answer("tim", "tanstaaftanstaaf", challenge)),
            "tim " + Hex(HmacMd5(challenge, "tanstaaftanstaaf")));
}

}  // namespace
}  // namespace notifier
