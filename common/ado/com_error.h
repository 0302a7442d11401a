#pragma once
// The report of a database error, in the layout the programs show:
//   Error
//   \tCode = 80004005
//   \tCode meaning = Unspecified error
//   \tSource = SQLite
//   \tDescription = <the engine's message>

#include <string>

#include "platform/db/database.h"

namespace dvr::ado {

// The report text of an error.
std::string FormatComError(const db::Error& error);
// The standard wording of a result code.
std::string ComErrorMeaning(uint32_t code);
// Builds the report and, when show is not 0, shows it in a message box with
// an OK button and no title; otherwise the report is dropped.
void ReportComError(const db::Error& error, int show);

}  // namespace dvr::ado
