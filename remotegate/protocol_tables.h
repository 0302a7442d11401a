#pragma once
// The three code tables of the request protocol: request codes (main and
// control ports), reply codes, and the remote-setup port's codes. A message is
// a two-letter code, a fixed number of parameter bytes, and, for rows with
// data, a data block whose decimal length stands in the parameters.
//
// Each table is one list below; the list makes both the rows and the index
// enum, so a row's index is its place in the list and cannot drift from the
// name the handlers dispatch on. A new code is one line in its list (at the
// end: the indexes are the server's numbers of the codes).

#include <cstdint>
#include <span>
#include <string_view>

namespace rgate {

struct tagCODE_ROW {
  char code[3];
  int32_t paramBytes;    // fixed parameter bytes after the code
  int32_t codeClass;     // 0, 1 or 2
  int32_t hasData;       // 1: a data block follows the parameters
  int32_t lengthOffset;  // where the block's length stands in the parameters
  int32_t lengthWidth;   // how many characters it takes
  int32_t binaryLength;  // 1: the length is binary (the ports read text)
};

// The columns of every list: code, parameter bytes, class, has data, length
// offset, length width, binary length.

// Request codes. The last column says whether the main port serves the code
// before a login.
#define RGATE_REQUEST_CODES(X)      \
  X(DA, 0, 0, 0, 0, 0, 0, false)    \
  X(DB, 4, 0, 0, 0, 0, 0, false)    \
  X(DC, 2, 0, 0, 0, 0, 0, false)    \
  X(EA, 12, 0, 0, 0, 0, 0, false)   \
  X(EB, 12, 0, 0, 0, 0, 0, false)   \
  X(EC, 14, 0, 0, 0, 0, 0, false)   \
  X(ED, 14, 0, 0, 0, 0, 0, false)   \
  X(FA, 40, 0, 0, 0, 0, 0, true)    \
  X(CA, 2, 0, 0, 0, 0, 0, false)    \
  X(CB, 14, 0, 0, 0, 0, 0, false)   \
  X(DE, 2, 0, 0, 0, 0, 0, false)    \
  X(GA, 3, 0, 0, 0, 0, 0, false)    \
  X(PT, 6, 0, 0, 0, 0, 0, false)    \
  X(DD, 0, 0, 0, 0, 0, 0, false)    \
  X(DF, 4, 0, 0, 0, 0, 0, false)    \
  X(CC, 0, 0, 0, 0, 0, 0, false)    \
  X(AA, 4, 1, 1, 0, 4, 1, false)    \
  X(FF, 0, 0, 0, 0, 0, 0, false)    \
  X(EE, 4, 1, 1, 0, 4, 1, false)    \
  X(QA, 13, 0, 1, 11, 4, 0, false)  \
  X(DH, 4, 0, 0, 0, 0, 0, false)    \
  X(NW, 5, 0, 0, 0, 0, 0, false)    \
  X(NT, 5, 0, 0, 0, 0, 0, true)     \
  X(EF, 6, 0, 0, 0, 0, 0, false)    \
  X(DG, 4, 0, 0, 0, 0, 0, false)    \
  X(EG, 14, 0, 0, 0, 0, 0, false)   \
  X(EH, 19, 0, 0, 0, 0, 0, false)   \
  X(EI, 8, 0, 0, 0, 0, 0, false)    \
  X(ET, 21, 0, 1, 17, 4, 0, false)  \
  X(EL, 4, 0, 0, 0, 0, 0, false)    \
  X(ES, 61, 0, 0, 0, 0, 0, false)   \
  X(TS, 12, 0, 0, 0, 0, 0, false)   \
  X(TC, 14, 0, 0, 0, 0, 0, false)   \
  X(BT, 2, 0, 0, 0, 0, 0, false)    \
  X(TI, 2, 0, 0, 0, 0, 0, false)    \
  X(GC, 30, 0, 0, 0, 0, 0, false)   \
  X(AO, 2, 0, 0, 0, 0, 0, false)    \
  X(AS, 0, 0, 0, 0, 0, 0, false)    \
  X(SR, 48, 0, 0, 0, 0, 0, false)   \
  X(IF, 2, 0, 0, 0, 0, 0, false)    \
  X(BH, 2, 0, 0, 0, 0, 0, false)    \
  X(BK, 12, 1, 1, 2, 10, 0, false)  \
  X(BL, 12, 1, 1, 2, 10, 0, false)  \
  X(EN, 14, 0, 0, 0, 0, 0, false)   \
  X(EM, 3, 0, 0, 0, 0, 0, false)    \
  X(MS, 45, 0, 0, 0, 0, 0, false)   \
  X(MM, 10, 0, 0, 0, 0, 0, false)   \
  X(FV, 2, 0, 0, 0, 0, 0, true)     \
  X(IR, 24, 1, 0, 0, 0, 0, false)   \
  X(MA, 2, 0, 0, 0, 0, 0, false)    \
  X(NC, 32, 0, 0, 0, 0, 0, false)

// Reply codes.
#define RGATE_REPLY_CODES(X) \
  X(DA, 30, 1, 1, 18, 8, 0)  \
  X(DB, 30, 1, 1, 18, 8, 0)  \
  X(EA, 30, 1, 1, 18, 8, 0)  \
  X(EB, 30, 1, 1, 18, 8, 0)  \
  X(EC, 30, 1, 0, 0, 0, 0)   \
  X(ED, 30, 1, 1, 18, 8, 0)  \
  X(FA, 62, 1, 0, 0, 0, 0)   \
  X(CA, 14, 1, 0, 0, 0, 0)   \
  X(DE, 8, 1, 1, 4, 4, 0)    \
  X(EX, 30, 2, 0, 0, 0, 0)   \
  X(XX, 8, 2, 0, 0, 0, 0)    \
  X(DD, 4, 2, 0, 0, 0, 0)    \
  X(AA, 10, 1, 1, 0, 10, 0)  \
  X(EE, 10, 1, 1, 0, 10, 0)  \
  X(RA, 23, 0, 1, 21, 4, 0)  \
  X(QA, 5, 0, 0, 0, 0, 0)    \
  X(NR, 0, 0, 0, 0, 0, 0)    \
  X(ST, 0, 0, 0, 0, 0, 0)    \
  X(DZ, 0, 0, 0, 0, 0, 0)    \
  X(FZ, 0, 0, 0, 0, 0, 0)    \
  X(EZ, 0, 0, 0, 0, 0, 0)    \
  X(DI, 8, 2, 0, 0, 0, 0)    \
  X(EF, 30, 1, 0, 18, 8, 0)  \
  X(DG, 38, 1, 1, 18, 8, 0)  \
  X(EG, 38, 1, 1, 18, 8, 0)  \
  X(EH, 25, 1, 1, 13, 4, 1)  \
  X(EI, 8, 1, 1, 0, 0, 0)    \
  X(ET, 56, 1, 1, 12, 4, 0)  \
  X(EL, 5, 1, 1, 1, 4, 0)    \
  X(ES, 30, 1, 0, 0, 0, 0)   \
  X(TS, 30, 1, 1, 18, 8, 0)  \
  X(TC, 30, 1, 0, 0, 0, 0)   \
  X(BT, 0, 0, 0, 0, 0, 0)    \
  X(TI, 14, 1, 0, 0, 0, 0)   \
  X(GC, 0, 0, 0, 0, 0, 0)    \
  X(AO, 0, 0, 0, 0, 0, 0)    \
  X(AS, 16, 1, 0, 0, 0, 0)   \
  X(SR, 50, 1, 1, 34, 4, 1)  \
  X(IF, 8, 1, 1, 2, 4, 0)    \
  X(BH, 30, 1, 1, 18, 8, 0)  \
  X(BK, 30, 1, 1, 18, 8, 0)  \
  X(BL, 30, 1, 1, 18, 8, 0)  \
  X(EN, 14, 0, 0, 0, 0, 0)   \
  X(EM, 44, 1, 1, 40, 4, 0)  \
  X(MS, 10, 1, 0, 0, 0, 0)   \
  X(FV, 6, 1, 0, 0, 0, 0)    \
  X(IR, 30, 1, 1, 0, 0, 1)   \
  X(MA, 0, 0, 0, 0, 0, 0)

// Remote-setup codes.
#define RGATE_SETUP_CODES(X) \
  X(CC, 0, 0, 0, 0, 0, 0)    \
  X(AA, 4, 1, 1, 0, 4, 1)    \
  X(DD, 0, 0, 0, 0, 0, 0)    \
  X(EE, 4, 1, 1, 0, 4, 1)    \
  X(NT, 5, 0, 0, 0, 0, 0)

// Request indexes the processors dispatch on.
enum RequestIndex : int {
#define RGATE_REQUEST_INDEX(code, ...) REQ_##code,
  RGATE_REQUEST_CODES(RGATE_REQUEST_INDEX)
#undef RGATE_REQUEST_INDEX
  kRequestCodeCount
};

// Reply indexes the reply builders take.
enum ReplyIndex : int {
#define RGATE_REPLY_INDEX(code, ...) RPL_##code,
  RGATE_REPLY_CODES(RGATE_REPLY_INDEX)
#undef RGATE_REPLY_INDEX
  kReplyCodeCount
};

// Setup indexes the setup port dispatches on.
enum SetupIndex : int {
#define RGATE_SETUP_INDEX(code, ...) SET_##code,
  RGATE_SETUP_CODES(RGATE_SETUP_INDEX)
#undef RGATE_SETUP_INDEX
  kSetupCodeCount
};

std::span<const tagCODE_ROW> RequestCodes();  // kRequestCodeCount rows
std::span<const tagCODE_ROW> ReplyCodes();    // kReplyCodeCount rows
std::span<const tagCODE_ROW> SetupCodes();

// Index of the two characters in the table, -1 when absent (first match wins).
int FindCode(std::span<const tagCODE_ROW> table, std::string_view code);
int FindRequestCode(std::string_view code);
int FindSetupCode(std::string_view code);

// True for the request codes the main port serves before a login.
bool IsServedBeforeLogin(int requestIndex);

}  // namespace rgate
