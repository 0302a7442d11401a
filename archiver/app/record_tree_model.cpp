/*
 * Keeps the tree of recorded data with its ticks and answers what is ticked. Toggle, CheckItem and
 * SelectByPeriod change ticks through SetState, which keeps parents and children in agreement. The
 * readers take dates, cameras, hours, minutes and volume numbers from fixed positions in the
 * labels, so a change of label format breaks them. BuildDayMask has to run for a date before the
 * mask is asked about it, and Clear or ResetDayWalk starts a new NextDay walk.
 */
#include "archiver/app/record_tree_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/recstore/disk_files.h"

namespace archiver {
namespace {

// Seconds of a civil date and time on a count that runs on through
// impossible dates (day 31 of a 30-day month is the 1st of the next).
int64_t PeriodSeconds(int year, int month, int day, int hour, int minute, int second) {
  // Days from 1970-01-01 of the first of the month (H. Hinnant's algorithm).
  const int y = year - (month <= 2 ? 1 : 0);
  // Integer division rounds toward zero, so subtracting 399 first makes negative years round down
  // to their era.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Months count from March, which puts the leap day at the end of the year: October gives (153 *
  // 7 + 2) / 5 = 214 days since 1 March.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t(era) * 146097 + doe - 719468 + (day - 1);
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

bool IsDayLabel(const std::string& label) { return !label.empty() && label[0] == '2'; }

}  // namespace

TreeNode* TreeNode::Add(std::string childLabel) {
  auto node = std::make_unique<TreeNode>();
  node->label = std::move(childLabel);
  node->parent = this;
  children.push_back(std::move(node));
  // The pointer stays valid when the vector grows, which moves the unique_ptrs and not the nodes.
  return children.back().get();
}

TreeNode* TreeNode::Find(const std::string& childLabel) const {
  for (const auto& c : children)
    if (c->label == childLabel) return c.get();
  return nullptr;
}

int LabelNumber(const std::string& label, size_t from, size_t length) {
  // substr throws when from is past the end; a label that is too short reads as 0 instead.
  if (from >= label.size()) return 0;
  return std::atoi(label.substr(from, length).c_str());
}

void CRecordTreeModel::Clear() {
  roots_.clear();
  walk_ = 0;
}

TreeNode* CRecordTreeModel::AddRoot(std::string label) {
  auto node = std::make_unique<TreeNode>();
  node->label = std::move(label);
  roots_.push_back(std::move(node));
  return roots_.back().get();
}

TreeNode* CRecordTreeModel::AddMissingDrive(char drive) {
  TreeNode* node = AddRoot(std::string(1, drive) + ": (missing)");
  node->missingDrive = true;
  return node;
}

void CRecordTreeModel::SetState(TreeNode* node, int state) {
  node->state = state;
  for (auto& c : node->children) SetState(c.get(), state);
  // The recursive calls climb here too, so a parent can be partly ticked for a moment; this climb,
  // after the last child is set, leaves the final states. One partly ticked child is enough to
  // make its parent partly ticked.
  for (TreeNode* child = node; child->parent; child = child->parent) {
    TreeNode* parent = child->parent;
    size_t ticked = 0, partly = 0;
    for (const auto& sibling : parent->children) {
      ticked += sibling->state == kTicked;
      partly += sibling->state == kPartlyTicked;
    }
    parent->state = ticked == parent->children.size() ? kTicked
                    : ticked == 0 && partly == 0      ? kUnticked
                                                      : kPartlyTicked;
  }
}

void CRecordTreeModel::Toggle(TreeNode* node) {
  if (node && !node->missingDrive) SetState(node, node->state == kUnticked ? kTicked : kUnticked);
}

void CRecordTreeModel::CheckItem(TreeNode* node) {
  if (node && !node->missingDrive) SetState(node, kTicked);
}

void CRecordTreeModel::GetSelectedVolumes(std::vector<std::string>& volumes,
                                          std::vector<std::string>& days) const {
  const auto addOnce = [](std::vector<std::string>& list, const std::string& text) {
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
  };
  for (const auto& day : roots_) {
    // The drive letter stands at index 12, as in "2026/10/24( D: )", so a shorter label cannot
    // give a path.
    if (day->missingDrive || day->label.size() < 13) continue;
    for (const auto& hour : day->children)
      for (const auto& volume : hour->children) {
        if (volume->state != kTicked) continue;
        char path[64];
        std::snprintf(path, sizeof path, "%c:\\%s\\%s%05d.DAT", day->label[12], recstore::kDataFolder,
                      recstore::kDataFolder, LabelNumber(volume->label, 0, 5));
        addOnce(volumes, path);
        addOnce(days, day->label);
      }
  }
}

bool CRecordTreeModel::NextDay(int* year, int* month, int* day) {
  if (walk_ >= roots_.size()) return false;
  // The position moves on even when the label is no date, so a further call goes on with the next
  // root.
  const std::string& label = roots_[walk_++]->label;
  if (!IsDayLabel(label)) return false;
  *year = LabelNumber(label, 0, 4);
  *month = LabelNumber(label, 5, 2);
  *day = LabelNumber(label, 8, 2);
  return true;
}

bool CRecordTreeModel::BuildDayMask(int year, int month, int day) {
  for (auto& hour : mask_) hour.fill(0);
  char key[32];
  std::snprintf(key, sizeof key, "%4d/%02d/%02d", year, month, day);
  bool any = false;
  for (const auto& d : roots_) {
    // Ten characters cover just the date, so the "( D: )" and "( E: )" nodes of one day go into
    // the same mask.
    if (d->label.compare(0, 10, key) != 0) continue;
    for (const auto& c : d->children) {
      const int camera = LabelNumber(c->label, 0, 2) - 1;
      // Keeps the shift below within 32 bits: "03 Kamera" gives camera 2 and so the bit value 4.
      if (camera < 0 || camera >= 32) continue;
      for (const auto& h : c->children) {
        const int hour = LabelNumber(h->label, 0, 2);
        if (hour < 0 || hour >= 24) continue;
        for (const auto& m : h->children) {
          const int minute = LabelNumber(m->label, 0, 2);
          if (m->state != kTicked || minute < 0 || minute >= 61) continue;
          mask_[size_t(hour)][size_t(minute)] |= 1u << camera;
          any = true;
        }
      }
    }
  }
  return any;
}

void CRecordTreeModel::SelectByPeriod(const tagPERIOD_POINT& from, const tagPERIOD_POINT& to) {
  const int64_t first = PeriodSeconds(from.year, from.month, from.day, from.hour, from.minute, 0);
  const int64_t last = PeriodSeconds(to.year, to.month, to.day, to.hour, to.minute, 59);
  for (const auto& d : roots_) {
    if (d->missingDrive || !IsDayLabel(d->label)) continue;
    const int year = LabelNumber(d->label, 0, 4), month = LabelNumber(d->label, 5, 2),
              day = LabelNumber(d->label, 8, 2);
    for (const auto& c : d->children) {
      const int camera = LabelNumber(c->label, 0, 2) - 1;
      if (camera < 0 || camera >= 32 || from.cameras[camera] != 1 || to.cameras[camera] != 1) continue;
      for (const auto& h : c->children)
        for (const auto& m : h->children) {
          // Second 1 lies inside the minute: from 10:00 to 10:00 the bounds are 10:00:00 and
          // 10:00:59, so 10:00:01 is taken and 10:01:01 is not.
          const int64_t at =
              PeriodSeconds(year, month, day, LabelNumber(h->label, 0, 2), LabelNumber(m->label, 0, 2), 1);
          if (at >= first && at <= last) CheckItem(m.get());
        }
    }
  }
}

}  // namespace archiver
