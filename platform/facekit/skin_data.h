#pragma once
// The skin description held in memory, and the text forms of its values.
//
// File format (an INI file, UTF-8; see skin/README.md):
//   [Skin]    Bitmap=<file beside the description>
//   [Item<n>] Rect=l,t,r,b  Image<s>=l,t,r,b  Font=face,height[,weight[,italic]]
//             Colors=#RRGGBB,#RRGGBB  Align=left|center|right
//   [Text]    <n>=text     [Message] <n>=text     (\n, \t and \\ escapes)

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QRect>

#include "platform/facekit/skin_types.h"
#include "platform/win/ini_file.h"

namespace facekit {

struct SkinItem {
  std::optional<QRect> placement;
  std::array<std::optional<QRect>, kMaxImageState + 1> images;  // index = state
  std::optional<LogFont> font;
  std::optional<std::pair<ColorRef, ColorRef>> colors;
  TextAlign align = TextAlign::Center;
};

struct SkinData {
  std::map<int, SkinItem> items;
  std::map<int, std::string> texts;
  std::map<int, std::string> messages;
  std::string bitmapName;  // [Skin] Bitmap, empty when not given
};

// Reads the items, texts and messages of a parsed description. Malformed
// values are skipped (the item then lacks that value); item sections whose
// number is not a positive integer are ignored.
SkinData ReadSkinData(const win::IniFile& ini);

// Value forms. Parsers give nullopt for anything malformed.
std::optional<QRect> ParseRect(std::string_view text);  // "l,t,r,b", r>=l, b>=t
std::string FormatRect(const QRect& rect);
std::optional<ColorRef> ParseColor(std::string_view text);  // "#RRGGBB" or "0xBBGGRR"
std::string FormatColor(ColorRef color);
std::optional<LogFont> ParseFont(std::string_view text);
std::optional<TextAlign> ParseAlign(std::string_view text);
std::optional<int> ParseNumber(std::string_view text);  // whole text, decimal
std::string UnescapeText(std::string_view text);

}  // namespace facekit
