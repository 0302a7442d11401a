#pragma once
// The gallery: one window with every skinned control built from the default
// skin: a list with header and both bars holding log records, radios in two
// groups, a numeric spin edit, an enabled and a disabled combo, an edit, a
// label, and a round masked button that shows the splash.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "skinctl/color_label.h"
#include "skinctl/num_spin_edit.h"
#include "skinctl/skin_button.h"
#include "skinctl/skin_combo_box.h"
#include "skinctl/skin_ctrl_builder.h"
#include "skinctl/skin_edit.h"
#include "skinctl/skin_list_ctrl.h"
#include "tools/skingallery/log_rows.h"

namespace skingallery {

// Items of the playback program's skin the gallery borrows.
constexpr int kListItem = 179;
constexpr int kToggleItem = 185;
constexpr int kFontItem = 60;

class GalleryWindow : public QWidget {
 public:
  // The skin must be loaded; false from Build when it lacks the list images.
  GalleryWindow();
  bool Build(const std::vector<LogRow>& rows);

  skinctl::CSkinListCtrl& List() { return list_; }
  skinctl::CSkinComboBox& Combo() { return combo_; }
  skinctl::CSkinComboBox& DisabledCombo() { return disabledCombo_; }
  skinctl::CSkinButton& SplashButton() { return splashButton_; }
  skinctl::CNumSpinEdit& NumSpinEdit() { return numSpinEdit_; }
  const std::vector<std::unique_ptr<skinctl::CSkinButton>>& Radios() const { return radios_; }
  // Sorts by a column as a click on its header does: a new column ascending,
  // the same column again the other way. The log's rows come in ascending
  // date order, so the first click on the date sorts them descending.
  void SortByColumn(int column);
  bool Ascending() const { return ascending_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildList(const std::vector<LogRow>& rows);
  void BuildRadios();
  void BuildEntries();
  void BuildSplashButton();
  void ShowSplash();

  QImage skin_;
  skinctl::CSkinCtrlBuilder builder_;
  skinctl::CSkinListCtrl list_;
  std::vector<std::unique_ptr<skinctl::CSkinButton>> radios_;
  skinctl::CNumSpinEdit numSpinEdit_;
  skinctl::CSkinComboBox combo_, disabledCombo_;
  skinctl::CSkinEdit edit_;
  skinctl::CColorLabel label_;
  skinctl::CSkinButton splashButton_;
  int sortColumn_ = 0;
  bool ascending_ = true;
};

// The splash's bundled picture.
QImage SplashPicture();

}  // namespace skingallery
