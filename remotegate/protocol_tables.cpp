/*
 * Expands the three code lists into constant rows and finds a row by its two-letter code. The
 * request list is expanded a second time into login flags, so both arrays share one order. A
 * request or setup lookup therefore returns the number its handlers dispatch on, and a request's
 * number also selects its flag.
 */
#include "remotegate/protocol_tables.h"

namespace rgate {
namespace {

// The trailing dots swallow the login column, which only the request list has.
#define RGATE_CODE_ROW(name, params, klass, data, offset, width, binary, ...)              \
  tagCODE_ROW{.code = #name, .paramBytes = params, .codeClass = klass, .hasData = data, \
              .lengthOffset = offset, .lengthWidth = width, .binaryLength = binary},

constexpr tagCODE_ROW kRequest[] = {RGATE_REQUEST_CODES(RGATE_CODE_ROW)};
constexpr tagCODE_ROW kReply[] = {RGATE_REPLY_CODES(RGATE_CODE_ROW)};
constexpr tagCODE_ROW kSetup[] = {RGATE_SETUP_CODES(RGATE_CODE_ROW)};

#undef RGATE_CODE_ROW

#define RGATE_BEFORE_LOGIN(name, params, klass, data, offset, width, binary, beforeLogin) \
  beforeLogin,
constexpr bool kServedBeforeLogin[] = {RGATE_REQUEST_CODES(RGATE_BEFORE_LOGIN)};
#undef RGATE_BEFORE_LOGIN

}  // namespace

int FindCode(std::span<const tagCODE_ROW> table, std::string_view code) {
  // Longer text is judged by its first two characters: "DA20" finds DA.
  if (code.size() < 2) return -1;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].code[0] == code[0] && table[i].code[1] == code[1]) return static_cast<int>(i);
  return -1;
}

std::span<const tagCODE_ROW> RequestCodes() { return kRequest; }
std::span<const tagCODE_ROW> ReplyCodes() { return kReply; }
std::span<const tagCODE_ROW> SetupCodes() { return kSetup; }
int FindRequestCode(std::string_view code) { return FindCode(kRequest, code); }
int FindSetupCode(std::string_view code) { return FindCode(kSetup, code); }

bool IsServedBeforeLogin(int requestIndex) {
  // The range test comes first, so the -1 of a failed lookup reads as not served.
  return requestIndex >= 0 && requestIndex < kRequestCodeCount && kServedBeforeLogin[requestIndex];
}

}  // namespace rgate
