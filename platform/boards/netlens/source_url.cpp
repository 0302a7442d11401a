/*
 * Puts a camera's user and password into its URL for opening, and hides them again for display.
 * Both functions look for a user only between "://" and the next slash, and leave text without
 * "://" as it is.
 */
#include "platform/boards/netlens/source_url.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace netlens {

namespace {

std::string Encode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // '@' becomes %40, so a password holding one cannot end the credentials early.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string SourceUrl(std::string_view key1, std::string_view user, std::string_view password) {
  std::string url(key1);
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos || user.empty()) return url;
  const std::string name = url.substr(0, scheme);
  if (name != "rtsp" && name != "http" && name != "https") return url;
  const size_t host = scheme + 3;
  const size_t end = url.find('/', host);
  const std::string_view authority =
      std::string_view(url).substr(host, end == std::string::npos ? std::string::npos : end - host);
  // An '@' later in the path does not count as a user.
  if (authority.find('@') != std::string_view::npos) return url;
  std::string credentials = Encode(user);
  if (!password.empty()) credentials += ":" + Encode(password);
  return url.insert(host, credentials + "@");
}

std::string MaskedUrl(std::string_view url) {
  std::string text(url);
  const size_t scheme = text.find("://");
  if (scheme == std::string::npos) return text;
  const size_t host = scheme + 3;
  const size_t end = std::min(text.find('/', host), text.size());
  // The last '@' before the path ends the credentials: in a:b@c@h the whole a:b@c is replaced.
  const size_t at = text.rfind('@', end == host ? host : end - 1);
  if (at == std::string::npos || at < host) return text;
  return text.replace(host, at - host, "***");
}

}  // namespace netlens
