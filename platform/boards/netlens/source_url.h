#pragma once
// The source a network camera reads: its KEY1 with the user and password of
// KEY7 and KEY8 put into an rtsp or http URL that names no user of its own
// (both percent-encoded); files and other URLs stay as they are.

#include <string>
#include <string_view>

namespace netlens {

std::string SourceUrl(std::string_view key1, std::string_view user, std::string_view password);

// The URL as it may be shown or logged: a user and password in it become
// "***".
std::string MaskedUrl(std::string_view url);

}  // namespace netlens
