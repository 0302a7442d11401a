#pragma once
// The three code tables of the request protocol: request codes (main and
// control ports), reply codes, and the remote-setup port's codes. A message is
// a two-letter code, a fixed number of parameter bytes, and, for rows with
// data, a data block whose decimal length stands in the parameters.

#include <cstdint>
#include <span>
#include <string_view>

namespace rgate {

struct tagCODE_ROW {
  char code[3];
  int32_t paramBytes;
  int32_t codeClass;
  int32_t hasData;
  int32_t lengthOffset;
  int32_t lengthWidth;
  int32_t binaryLength;
};

std::span<const tagCODE_ROW> RequestCodes();  // 51 rows
std::span<const tagCODE_ROW> ReplyCodes();    // 48 rows
std::span<const tagCODE_ROW> SetupCodes();    // 5 rows

// Index of the two characters in the table, -1 when absent (first match wins).
int FindCode(std::span<const tagCODE_ROW> table, std::string_view code);
int FindRequestCode(std::string_view code);
int FindSetupCode(std::string_view code);

// Request indexes the processors dispatch on.
enum RequestIndex : int {
  REQ_DA = 0, REQ_DB, REQ_DC, REQ_EA, REQ_EB, REQ_EC, REQ_ED, REQ_FA, REQ_CA, REQ_CB,
  REQ_DE = 10, REQ_GA, REQ_PT, REQ_DD, REQ_DF, REQ_CC, REQ_AA, REQ_FF, REQ_EE, REQ_QA,
  REQ_DH = 20, REQ_NW, REQ_NT, REQ_EF, REQ_DG, REQ_EG, REQ_EH, REQ_EI, REQ_ET, REQ_EL,
  REQ_ES = 30, REQ_TS, REQ_TC, REQ_BT, REQ_TI, REQ_GC, REQ_AO, REQ_AS, REQ_SR, REQ_IF,
  REQ_BH = 40, REQ_BK, REQ_BL, REQ_EN, REQ_EM, REQ_MS, REQ_MM, REQ_FV, REQ_IR, REQ_MA,
  REQ_NC = 50,
};

// Reply indexes the reply builders take.
enum ReplyIndex : int {
  RPL_DA = 0, RPL_DB, RPL_EA, RPL_EB, RPL_EC, RPL_ED, RPL_FA, RPL_CA, RPL_DE, RPL_EX,
  RPL_XX = 10, RPL_DD, RPL_AA, RPL_EE, RPL_RA, RPL_QA, RPL_NR, RPL_ST, RPL_DZ, RPL_FZ,
  RPL_EZ = 20, RPL_DI, RPL_EF, RPL_DG, RPL_EG, RPL_EH, RPL_EI, RPL_ET, RPL_EL, RPL_ES,
  RPL_TS = 30, RPL_TC, RPL_BT, RPL_TI, RPL_GC, RPL_AO, RPL_AS, RPL_SR, RPL_IF, RPL_BH,
  RPL_BK = 40, RPL_BL, RPL_EN, RPL_EM, RPL_MS, RPL_FV, RPL_IR, RPL_MA,
};

}  // namespace rgate
