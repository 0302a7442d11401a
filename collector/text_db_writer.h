#pragma once
// CTextDbWriter: the texts the recorder stored with its frames, as rows of
// the text table (recordkit's pos_text): the frame's time, volume file and
// position, the camera and the text unchanged. Every value is bound, so a
// device's text never becomes SQL. When the recorder's oldest recording
// moves on, the rows older than it go, and an SQLite file is compacted.

#include <optional>
#include <string>
#include <string_view>

#include "platform/db/database.h"
#include "platform/sharedfeed/shf_records.h"

namespace collector {

class CTextDbWriter {
 public:
  explicit CTextDbWriter(db::Database& database) : database_(database) {}

  // Makes the table when it is missing.
  bool Prepare(db::Error& error);
  // One text item as a row. False (nothing written) for an item of no
  // device type, and when the statement fails.
  bool Write(const tagLIVE_TEXT_INFO& info, std::string_view text, db::Error& error);
  // Deletes the rows older than the time; false when it fails.
  bool DeleteBefore(const win::SYSTEMTIME& oldest, db::Error& error);
  // Takes what the recorder published since the last call: each text item
  // becomes a row, a new oldest recording time deletes the older rows.
  // Gives the rows written; failures are logged.
  int TakeFeed();

 private:
  db::Database& database_;
  std::optional<std::string> oldest_;
};

}  // namespace collector
