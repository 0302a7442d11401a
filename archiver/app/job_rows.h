#pragma once
// The rows the backup engine's notices make in the status list: a status
// code becomes its skin text, a saved frame the time it was saved at
// ("2026-10-25 10:05:01 040"), one row a minute whose camera column says
// which camera the last frame was of ("Kam=02").

#include <optional>
#include <string>

#include "platform/win/systime.h"

namespace archiver {

// The skin text of a status code; 0 for a code that adds no row.
int StatusCodeText(int code);

struct JobRow {
  int kind = 0;  // 0 a new row, 1 the last row changed
  std::string first, second;
};

class CProgressRows {
 public:
  JobRow Next(const win::SYSTEMTIME& saved, int camera);

 private:
  std::optional<win::SYSTEMTIME> previous_;
};

}  // namespace archiver
