#pragma once
// CExportDlg: the clip export of chosen cameras over a time span into a
// folder, as AVI, MP4 or a clip package, optionally burnt to CD after. The
// run goes on the export run's own thread; its status lines reach the
// dialog's label by queued calls, and the end of the run is seen by a timer
// of the dialog. Closing stops and joins the run first.

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "replay/export/export_run.h"
#include "replay/ui/skin_button_dialog.h"
#include "skinctl/color_label.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_button.h"
#include "skinctl/skin_combo_box.h"
#include "skinctl/skin_ctrl_builder.h"
#include "skinctl/skin_edit.h"

namespace replay {

class CReplayDlg;

enum ExportItem : int {
  kItemExportBack = 122, kItemExportFolder = 123, kItemExportBrowse = 124, kItemExportStatus = 126,
  kItemExportStart = 127, kItemExportStop = 128, kItemExportClose = 129, kItemExportStartYear = 130,
  kItemExportEndYear = 136, kItemExportFirstCamera = 142, kItemExportAvi = 181, kItemExportMp4 = 182,
  kItemExportPackage = 183, kItemExportBurn = 185,
};

// A time span's entry fields at opening: the main window's date and time
// field by field where it has one (a date field above 0, a time field 0 or
// more), else the local date and time's field.
win::SYSTEMTIME InitialExportTime(int year, int month, int day, int hour, int minute, int second,
                                  const win::SYSTEMTIME& now);

class CExportDlg : public CSkinButtonDialog {
 public:
  CExportDlg(CReplayDlg& main, QWidget* parent);
  ~CExportDlg() override;

  // The entries as a request (the folder one trailing separator shorter).
  exporting::ExportRequest Request() const;
  // Starts the run; false while one runs or when nothing could start.
  bool StartExport();
  void StopExport();
  bool running() const { return run_ && run_->running(); }
  // Waits for a run to end and carries out what follows it (the burn).
  void WaitForRun();
  const std::vector<std::filesystem::path>& madeFiles() const { return made_; }
  std::string statusText() const { return status_.Text(); }

  // The controls, for the callers that fill them in.
  skinctl::CNumSpinEdit& startYear() { return years_[0]; }
  skinctl::CNumSpinEdit& endYear() { return years_[1]; }
  // Field 0 month .. 4 second of the start (span 0) or end (span 1).
  skinctl::CSkinComboBox& timeField(int span, int field) { return *fields_[static_cast<size_t>(span * 5 + field)]; }
  skinctl::CSkinButton* cameraButton(int camera) const;
  skinctl::CSkinButton& formatButton(exporting::ExportFormat format) { return *formats_[static_cast<size_t>(format)]; }
  skinctl::CSkinButton& burnButton() { return burn_; }
  void SetFolder(const std::filesystem::path& folder);
  // A skin button released over itself: start, stop or close.
  void Act(int item) override;

 protected:
  void reject() override;

 private:
  void SetSpan(int span, const win::SYSTEMTIME& time);
  win::SYSTEMTIME Span(int span) const;
  void BrowseFolder();
  void OnRunEnded();

  CReplayDlg& main_;
  QImage skin_;
  skinctl::CSkinCtrlBuilder builder_;
  std::array<skinctl::CNumSpinEdit, 2> years_;
  std::array<std::unique_ptr<skinctl::CSkinComboBox>, 10> fields_;
  std::vector<std::unique_ptr<skinctl::CSkinButton>> cameras_;
  std::array<std::unique_ptr<skinctl::CSkinButton>, 3> formats_;
  skinctl::CSkinButton burn_;
  skinctl::CSkinButton browse_;
  skinctl::CSkinEdit folder_;
  skinctl::CColorLabel status_;
  std::unique_ptr<exporting::CExportRun> run_;
  QTimer watch_;
  bool watching_ = false;
  std::vector<std::filesystem::path> made_;
};

}  // namespace replay
