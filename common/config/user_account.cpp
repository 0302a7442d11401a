/*
 * Converts the text of account records and their rights fields to structures and back, and checks
 * user names. ParseUserRecord only splits at commas and leaves the rights as text; ParseRights
 * then reads that text by character position. Malformed rights are never an error but read as
 * fewer rights.
 */
#include "common/config/user_account.h"

#include <cctype>
#include <cstdio>

namespace dvr::config {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a leading number and ignores what follows it; text without one leaves the 0.
int ToInt(std::string_view text) {
  int value = 0;
  std::sscanf(std::string(text).c_str(), "%d", &value);
  return value;
}

}  // namespace

UserRights ParseRights(std::string_view field) {
  UserRights r;
  for (int i = 0; i < kRightCount; ++i) r.rights[i] = i < static_cast<int>(field.size()) && field[i] == '1';
  r.level = field.size() > 7 && std::isdigit(static_cast<unsigned char>(field[7])) ? field[7] - '0'
                                                                                  : LEVEL_VISITOR;
  uint32_t mask = 0;
  size_t digits = 0;
  // Stops at the comma or any other non-hex character. More than eight digits shift the earliest
  // ones out of the 32 bits.
  for (size_t i = 8; i < field.size() && HexDigit(field[i]) >= 0; ++i, ++digits)
    mask = (mask << 4) | static_cast<uint32_t>(HexDigit(field[i]));
  if (digits >= 4) r.cameraMask = mask;
  return r;
}

std::string FormatRights(const UserRights& rights, uint32_t cameraMask) {
  std::string text;
  for (bool right : rights.rights) text += right ? '1' : '0';
  // A level outside 0 to 9 is written as visitor, because a second character would shift the mask
  // that follows.
  text += static_cast<char>('0' + (rights.level >= 0 && rights.level <= 9 ? rights.level : LEVEL_VISITOR));
  char mask[9];
  std::snprintf(mask, sizeof mask, "%08X", cameraMask);
  return text + mask;
}

std::optional<UserRecord> ParseUserRecord(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    // The last field has no comma after it and runs to the end; an empty field is kept so that
    // later ones hold their place.
    fields.push_back(text.substr(start, comma == text.npos ? text.npos : comma - start));
    if (comma == text.npos) break;
    start = comma + 1;
  }
  if (fields.size() < 3) return std::nullopt;
  UserRecord record;
  record.name = fields[0];
  record.storedPassword = fields[1];
  record.rights = fields[2];
  if (fields.size() > 3) record.extra1 = ToInt(fields[3]);
  if (fields.size() > 4) record.extra2 = ToInt(fields[4]);
  return record;
}

std::string FormatUserRecord(const UserRecord& record) {
  return record.name + "," + record.storedPassword + "," + record.rights + "," +
         std::to_string(record.extra1) + "," + std::to_string(record.extra2);
}

bool IsValidUserName(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (c == ',' || c == ' ' || c == '/' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace dvr::config
