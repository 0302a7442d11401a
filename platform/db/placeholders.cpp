/*
 * Rewrites a statement in one pass, copying quoted text and "--" comments whole: "a = ? AND b =
 * '?'" becomes "a = $1 AND b = '?'".
 */
#include "platform/db/placeholders.h"

namespace db {

std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 8);
  int number = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      // Copy the literal; a doubled quote stays inside it.
      size_t end = i + 1;
      while (end < sql.size()) {
        if (sql[end] == c) {
          if (end + 1 < sql.size() && sql[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      // An unclosed literal is copied to the end of the text.
      size_t stop = end < sql.size() ? end + 1 : sql.size();
      out.append(sql.substr(i, stop - i));
      // Left on the last copied character, since the loop steps once more.
      i = stop - 1;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t end = sql.find('\n', i);
      if (end == std::string_view::npos) end = sql.size() - 1;
      out.append(sql.substr(i, end - i + 1));
      i = end;
    } else if (c == '?') {
      out += '$';
      out += std::to_string(++number);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace db
