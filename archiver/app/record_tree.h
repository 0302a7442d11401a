#pragma once
// CRecordTree: the recorded-data tree of the backup window. It shows a
// CRecordTreeModel with a check image on every node (unticked, ticked,
// partly ticked); a click on the image ticks or unticks the node with all
// below it, as the model spreads it. The builders run here, on the window's
// thread, with the "Wait.." window showing the file being read. Jobs never
// read the widget: they take a snapshot (tree_selection.h) when they start.

#include <QTreeWidget>

#include "archiver/app/record_tree_model.h"

namespace archiver {

class CRecordTree : public QTreeWidget {
 public:
  explicit CRecordTree(QWidget* parent = nullptr);

  void LoadFromIndexes(bool volumeView);
  void LoadFromVolumes();
  void SelectByPeriod(const tagPERIOD_POINT& from, const tagPERIOD_POINT& to);
  // As a click on the item's check image.
  void ToggleItem(QTreeWidgetItem* item);
  // The item under the path of labels from a root, or null.
  QTreeWidgetItem* FindItem(const std::vector<std::string>& labels) const;
  // The area of an item's check image, in viewport coordinates.
  QRect CheckRect(QTreeWidgetItem* item) const;

  CRecordTreeModel& model() { return model_; }
  const CRecordTreeModel& model() const { return model_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  template <typename Build>
  void Rebuild(Build build);
  void ShowStates();

  CRecordTreeModel model_;
};

}  // namespace archiver
