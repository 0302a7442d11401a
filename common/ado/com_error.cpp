/*
 * Builds the text of a database error from its code, source and description, and shows it only
 * when asked to.
 */
#include "common/ado/com_error.h"

#include <cstdio>

#include "platform/win/message_box.h"

namespace dvr::ado {

std::string ComErrorMeaning(uint32_t code) {
  switch (code) {
    case db::kErrUnspecified: return "Unspecified error";
    case db::kErrNoTable: return "The table does not exist";
    case db::kErrClosed: return "Operation is not allowed when the object is closed";
    case db::kErrBadArgument:
      return "Arguments are of the wrong type, are out of acceptable range, or are in "
             "conflict with one another";
    default: {
      // The longest text here has 24 characters and a terminator, so 32 bytes hold it.
      char text[32];
      std::snprintf(text, sizeof text, "Unknown error 0x%08X", code);
      return text;
    }
  }
}

std::string FormatComError(const db::Error& error) {
  char code[32];
  // The cast matches the %lx format whatever the width of uint32_t. Digits are lower case here but
  // upper case in the unknown-code wording: 0x8000ABCD reads "8000abcd" and then "0x8000ABCD".
  std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(error.code));
  return "Error\n\tCode = " + std::string(code) + "\n\tCode meaning = " +
         ComErrorMeaning(error.code) + "\n\tSource = " + error.source +
         "\n\tDescription = " + error.description + "\n";
}

void ReportComError(const db::Error& error, int show) {
  std::string text = FormatComError(error);
  if (show) win::MessageBox(text, "", win::MB_OK);
}

}  // namespace dvr::ado
