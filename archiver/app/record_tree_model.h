#pragma once
// The recorded-data tree of the backup window apart from the widget: its
// nodes with their tick states, how a tick spreads to children and parents,
// and what the jobs read from it. Two views:
//   volume view: day "2026/10/24( D: )" -> hour "10 Godz" -> volume "00012 (10:05)"
//                (or "2026/10/24[ D: ]" -> "10" -> "00012 [10:05:00 - 10:09:59]"
//                when built from the volume headers);
//   day view:    day -> camera "03 Kamera" -> hour "10 Godz" -> minute "05 Minuta".
// Every reader goes by the labels, as the builders (record_tree_builders.h)
// write them. A drive the disk list names but that did not load gets a
// root node of its own after the days ("E: (missing)"), never ticked.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace archiver {

enum TickState : int { kUnticked = 0, kTicked = 1, kPartlyTicked = 2 };

struct TreeNode {
  std::string label;
  int state = kUnticked;
  bool missingDrive = false;
  TreeNode* parent = nullptr;
  std::vector<std::unique_ptr<TreeNode>> children;

  TreeNode* Add(std::string childLabel);
  // The child with that label, or null.
  TreeNode* Find(const std::string& childLabel) const;
};

// One end of a period selection: a minute and the chosen cameras.
struct tagPERIOD_POINT {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  int cameras[32] = {};  // 1: chosen
};
static_assert(sizeof(tagPERIOD_POINT) == 148);

inline constexpr char kCameraLabel[] = "%02d Kamera";
inline constexpr char kHourLabel[] = "%02d Godz";
inline constexpr char kMinuteLabel[] = "%02d Minuta";

class CRecordTreeModel {
 public:
  void Clear();
  TreeNode* AddRoot(std::string label);
  TreeNode* AddMissingDrive(char drive);
  const std::vector<std::unique_ptr<TreeNode>>& roots() const { return roots_; }

  // A click on a node's check image: ticked and partly ticked nodes become
  // unticked, unticked ones ticked; the new state goes to every node below
  // it, and each parent up to the root becomes ticked when all its children
  // are, unticked when none is ticked or partly ticked, else partly ticked.
  void Toggle(TreeNode* node);
  // The same with the ticked state.
  void CheckItem(TreeNode* node);

  // The ticked volume files (third level of the volume view) as Windows
  // paths "D:\M4DATA\M4DATA00012.DAT", each once, in tree order, and the
  // labels of their day nodes, each once.
  void GetSelectedVolumes(std::vector<std::string>& volumes, std::vector<std::string>& days) const;

  // The dates of the day nodes in tree order; false at the end, or at a
  // label that is not a date.
  void ResetDayWalk() { walk_ = 0; }
  bool NextDay(int* year, int* month, int* day);

  // Marks, for one date (its nodes on every drive), the ticked minutes of
  // each camera; true when any minute of that date is ticked.
  bool BuildDayMask(int year, int month, int day);
  bool IsMinuteMarked(int hour, int minute) const { return mask_[size_t(hour)][size_t(minute)] != 0; }
  bool IsCameraMarked(int hour, int minute, int camera) const {
    return (mask_[size_t(hour)][size_t(minute)] >> camera) & 1u;
  }

  // Day view: ticks each minute node from `from` (second 0) up to `to`
  // (second 59) of the cameras chosen in both; other nodes keep their state.
  void SelectByPeriod(const tagPERIOD_POINT& from, const tagPERIOD_POINT& to);

 private:
  void SetState(TreeNode* node, int state);

  std::vector<std::unique_ptr<TreeNode>> roots_;
  size_t walk_ = 0;
  std::array<std::array<uint32_t, 61>, 24> mask_{};
};

// The leading decimal number of a label ("05 Minuta" -> 5), as atoi reads it.
int LabelNumber(const std::string& label, size_t from = 0, size_t length = std::string::npos);

}  // namespace archiver
