#pragma once
// CStatusList: the backup window's status list, the skinned list (its bars
// and header cut from skin item 64) at skin item 10, with the columns
// "Status", "Kamera", "Item Name", "Kamera" of which the rows use the first
// two. Rows follow the kinds of CStatusRows; the logged texts go to the
// log file. Window thread only.

#include <ctime>
#include <string>

#include "archiver/backup_log.h"
#include "archiver/status_rows.h"
#include "skinctl/skin_list_ctrl.h"

namespace archiver {

class CStatusList : public skinctl::CSkinListCtrl {
 public:
  explicit CStatusList(std::filesystem::path logFile) : log_(std::move(logFile)) {}

  void Create(QWidget* parent, const QImage& skin);
  void AddRow(int kind, const std::string& first, const std::string& second = {});
  const CBackupLog& log() const { return log_; }

 private:
  CStatusRows rows_;
  CBackupLog log_;
};

}  // namespace archiver
