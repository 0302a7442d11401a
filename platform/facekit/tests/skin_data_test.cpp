/*
 * Checks how skin values are read from text: first the parsers for single values, then
 * ReadSkinData on a whole description. A parser answers malformed text with no value instead of a
 * partial one. ReadSkinData builds on this: a bad entry leaves its field empty while the rest of
 * the item stays.
 */
#include "platform/facekit/skin_data.h"

#include <gtest/gtest.h>

namespace facekit {
namespace {

TEST(SkinValues, ParsersRejectMalformedText) {
  EXPECT_EQ(ParseRect("1, 2,30,40"), QRect(1, 2, 29, 38));
  // Equal edges give an empty rectangle; only reversed edges are refused.
  EXPECT_EQ(ParseRect("5,5,5,5"), QRect(5, 5, 0, 0));
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "10,0,5,5", "0,10,5,5",
                          "0,0,999999,1", "1,,3,4"})
    EXPECT_FALSE(ParseRect(bad)) << bad;
  EXPECT_EQ(FormatRect(*ParseRect("3,4,10,20")), "3,4,10,20");

  EXPECT_EQ(ParseColor("#FF8000"), MakeColorRef(255, 128, 0));
  // The 0x form has red in the lowest byte: FF is red, 80 green, 00 blue, the same colour as
  // #FF8000.
  EXPECT_EQ(ParseColor("0x0080FF"), MakeColorRef(255, 128, 0));
  EXPECT_EQ(FormatColor(MakeColorRef(1, 2, 3)), "#010203");
  for (const char* bad : {"", "#12345", "#1234567", "red", "0x12G456", "#-12345"})
    EXPECT_FALSE(ParseColor(bad)) << bad;

  auto font = ParseFont("DejaVu Sans, 13, 700, 1");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->faceName, "DejaVu Sans");
  EXPECT_EQ(font->height, 13);
  EXPECT_EQ(font->weight, 700);
  EXPECT_TRUE(font->italic);
  for (const char* bad : {"", "Face", ",12", "Face,-1", "Face,12,x", "Face,12,400,1,9",
                          "AVeryLongFaceNameThatIsLongerThan31,12"})
    EXPECT_FALSE(ParseFont(bad)) << bad;

  EXPECT_EQ(ParseAlign(" Right "), TextAlign::Right);
  EXPECT_FALSE(ParseAlign("middle"));
  // An unknown escape such as \q keeps its backslash.
  EXPECT_EQ(UnescapeText(R"(a\nb\tc\\d\se\q)"), "a\nb\tc\\d e\\q");
}

TEST(SkinValues, ReadSkinDataKeepsGoodValuesAndSkipsBadOnes) {
  win::IniFile ini;
  ini.Parse("[Item7]\nRect=0,0,10,10\nImage0=0,0,1,1\nImage9=0,0,2,2\nImageA=0,0,3,3\nColors=#000000\n"
            "[Item0]\nRect=0,0,1,1\n[Item-3]\n[Item 8]\nAlign=right\n[Text]\n5=five\nx=no\n-2=neg\n");
  SkinData data = ReadSkinData(ini);
  ASSERT_EQ(data.items.size(), 2u);  // 7 and 8
  const SkinItem& item = data.items.at(7);
  EXPECT_EQ(item.placement, QRect(0, 0, 10, 10));
  EXPECT_FALSE(item.images[0]);
  EXPECT_EQ(item.images[9], QRect(0, 0, 2, 2));
  EXPECT_FALSE(item.colors);  // one colour is not a pair
  EXPECT_EQ(data.items.at(8).align, TextAlign::Right);
  // Texts accept negative numbers, though items 0 and -3 were dropped.
  EXPECT_EQ(data.texts, (std::map<int, std::string>{{-2, "neg"}, {5, "five"}}));
}

}  // namespace
}  // namespace facekit
