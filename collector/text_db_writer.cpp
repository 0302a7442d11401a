#include "collector/text_db_writer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/config/device_type_files.h"
#include "platform/recordkit/text_table.h"
#include "platform/sharedfeed/sharedfeed.h"

namespace collector {
namespace {

// Large enough for a recorder text item and its data block.
constexpr uint32_t kItemBytes = 64 * 1024;

std::string Time14(const win::SYSTEMTIME& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

void Log(const char* what, const db::Error& error) {
  std::fprintf(stderr, "Collector: text database: %s: %s\n", what, error.description.c_str());
}

}  // namespace

bool CTextDbWriter::Prepare(db::Error& error) { return recordkit::CreateTextTable(database_, error); }

bool CTextDbWriter::Write(const tagLIVE_TEXT_INFO& info, std::string_view text, db::Error& error) {
  if (info.databaseNo < 1 || info.databaseNo > uint32_t(dvr::config::kMaxDeviceTypes)) {
    error = {db::kErrBadArgument, "Collector",
             "a text of device type " + std::to_string(info.databaseNo)};
    return false;
  }
  const win::SYSTEMTIME& t = info.time;
  recordkit::TextRow row;
  row.time = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
              t.wMilliseconds};
  row.savePath.assign(info.path, strnlen(info.path, sizeof info.path));
  row.savePos = info.position;
  row.camera = static_cast<int>(info.camera);
  row.text = text;
  return recordkit::InsertTextRow(database_, row, error);
}

bool CTextDbWriter::DeleteBefore(const win::SYSTEMTIME& oldest, db::Error& error) {
  const std::optional<recordkit::Statement> erase =
      recordkit::DeleteTextRowsBeforeStatement(Time14(oldest));
  if (!erase || !database_.Execute(erase->sql, erase->values, error)) return false;
  // The freed pages go back to the file system; nothing is copied aside.
  return database_.engine() != db::Engine::SQLite || database_.Execute("VACUUM", {}, error);
}

int CTextDbWriter::TakeFeed() {
  db::Error error;
  tagLIVE_DBPOS_INFO position{};
  if (SHF_ReadDBPosInfo(&position) && position.oldest.wYear != 0) {
    const std::string oldest = Time14(position.oldest);
    if (oldest != oldest_) {
      if (DeleteBefore(position.oldest, error))
        oldest_ = oldest;
      else
        Log("deleting the rows before the oldest recording", error);
    }
  }
  int written = 0;
  std::vector<char> text(kItemBytes), data(kItemBytes);
  tagLIVE_TEXT_INFO info{};
  while (SHF_ReadTextInfo(&info, text.data(), kItemBytes, data.data(), kItemBytes)) {
    const size_t length = std::min<size_t>(info.textLength, kItemBytes);
    if (Write(info, std::string_view(text.data(), length), error))
      ++written;
    else
      Log("storing a text", error);
  }
  return written;
}

}  // namespace collector
