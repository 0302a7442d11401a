#pragma once
// The rows of the backup program's status list apart from the widget: two
// columns (status, camera) and the row kinds the jobs send. Each call says
// which text goes to the log.
//   0 append a row (it becomes the selected one); logs the first text
//   1 replace the last row's status, and its camera column when the second
//     text is not empty; logs nothing
//   2 replace the last row's status; logs the first text
//   3 clear the list and append a row showing the second text; logs the first
//   others: nothing

#include <optional>
#include <string>
#include <vector>

namespace archiver {

struct StatusRow {
  std::string status, camera;
};

class CStatusRows {
 public:
  // The text to log, if any.
  std::optional<std::string> Add(int kind, const std::string& first, const std::string& second);
  const std::vector<StatusRow>& rows() const { return rows_; }

 private:
  std::vector<StatusRow> rows_;
};

}  // namespace archiver
