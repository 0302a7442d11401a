// The recorded-data tree's model: how a tick spreads, and what the jobs
// read from it (day walk, day masks, period selection, ticked volumes).
#include "archiver/app/record_tree_model.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

namespace archiver {
namespace {

// Nodes by their label path, "a/b/c" with '|' between the levels.
TreeNode* At(CRecordTreeModel& tree, const std::string& path) {
  TreeNode* node = nullptr;
  size_t from = 0;
  // A trailing bar, or an empty path, still asks for one more label, the empty one, because from
  // may equal the path's length.
  while (from <= path.size()) {
    const size_t bar = path.find('|', from);
    const std::string label = path.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    TreeNode* next = nullptr;
    if (!node) {
      // The loop has no break, so among roots that share a label the last one is taken.
      for (const auto& r : tree.roots())
        if (r->label == label) next = r.get();
    } else {
      next = node->Find(label);
    }
    // Nothing is created here, unlike in Add: null tells that some label on the path is missing.
    // Most callers use the result unchecked, so their paths must exist in the tree they built.
    if (!next) return nullptr;
    node = next;
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return node;
}

// Walks the path like At but makes each missing level, so leaves with a common prefix share their
// upper nodes. "02 Kamera|10 Godz|00 Minuta" followed by "02 Kamera|10 Godz|01 Minuta" under the
// same day gives one hour node with two children.
TreeNode* Add(CRecordTreeModel& tree, const std::string& path) {
  TreeNode* node = nullptr;
  size_t from = 0;
  for (;;) {
    const size_t bar = path.find('|', from);
    const std::string label = path.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    TreeNode* next = nullptr;
    if (!node) {
      for (const auto& r : tree.roots())
        if (r->label == label) next = r.get();
      if (!next) next = tree.AddRoot(label);
    } else {
      next = node->Find(label);
      if (!next) next = node->Add(label);
    }
    node = next;
    if (bar == std::string::npos) return node;
    from = bar + 1;
  }
}

void Build(CRecordTreeModel& tree, const std::vector<std::string>& leaves) {
  for (const std::string& leaf : leaves) Add(tree, leaf);
}

// The label paths of the fully ticked nodes without children. Partly ticked parents are left out,
// and the set makes a comparison independent of the order of the nodes.
std::set<std::string> TickedLeaves(const CRecordTreeModel& tree) {
  std::set<std::string> out;
  // A named std::function, captured by reference, lets the lambda call itself for the children.
  std::function<void(const TreeNode&, const std::string&)> walk = [&](const TreeNode& n, const std::string& path) {
    const std::string here = path.empty() ? n.label : path + "|" + n.label;
    if (n.children.empty() && n.state == kTicked) out.insert(here);
    for (const auto& c : n.children) walk(*c, here);
  };
  for (const auto& r : tree.roots()) walk(*r, "");
  return out;
}

const char kDay[] = "2026/10/25( D: )";
// Camera 2 has an hour with two minutes and camera 3 an hour with a single one. One click can
// therefore leave an hour partly ticked, or fill a whole camera at once.
const std::vector<std::string> kDayView = {
    "2026/10/25( D: )|02 Kamera|10 Godz|00 Minuta",
    "2026/10/25( D: )|02 Kamera|10 Godz|01 Minuta",
    "2026/10/25( D: )|03 Kamera|10 Godz|00 Minuta",
};

TEST(RecordTreeModel, TicksSpreadDownAndUp) {
  const std::string cam2 = std::string(kDay) + "|02 Kamera", hour2 = cam2 + "|10 Godz",
                    min0 = hour2 + "|00 Minuta", min1 = hour2 + "|01 Minuta", cam3 = std::string(kDay) + "|03 Kamera",
                    cam3min = cam3 + "|10 Godz|00 Minuta";
  // In states 0 is unticked, 1 ticked and 2 partly ticked. Seven of the tree's eight nodes are
  // listed; camera 3's hour has no column.
  struct Case {
    const char* name;
    std::vector<std::string> clicks;
    // day, camera 2, its hour, minute 0, minute 1, camera 3, its minute
    std::array<int, 7> states;
  } cases[] = {
      {"one of two minutes", {min0}, {2, 2, 2, 1, 0, 0, 0}},
      {"ticked and unticked again", {min0, min0}, {0, 0, 0, 0, 0, 0, 0}},
      {"both minutes of the hour", {min0, min1}, {2, 1, 1, 1, 1, 0, 0}},
      {"the only minute of its hour", {cam3min}, {2, 0, 0, 0, 0, 1, 1}},
      {"the day, then one minute off", {kDay, min1}, {2, 2, 2, 1, 0, 1, 1}},
      {"a partly ticked day unticks all", {min0, kDay}, {0, 0, 0, 0, 0, 0, 0}},
      {"every minute ticks the day", {min0, min1, cam3min}, {1, 1, 1, 1, 1, 1, 1}},
      // A sibling left partly ticked keeps its parent partly ticked.
      {"a partly ticked sibling", {min0, cam3, cam3}, {2, 2, 2, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordTreeModel tree;
    Build(tree, kDayView);
    // Clicks build on each other. With {kDay, min1} the first ticks the whole day and the second
    // clears minute 1, so its hour, camera 2 and the day fall back to 2 while camera 3 stays 1.
    for (const std::string& click : c.clicks) tree.Toggle(At(tree, click));
    const std::string paths[] = {kDay, cam2, hour2, min0, min1, cam3, cam3min};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(At(tree, paths[i])->state, c.states[i]) << paths[i];
  }
}

// Labels count cameras from 1 and the mask from 0, so "02 Kamera" is camera 1 in the cases below.
TEST(RecordTreeModel, TheDayMaskMergesTheDrivesOfOneDate) {
  CRecordTreeModel tree;
  Build(tree, {"2026/10/25( D: )|02 Kamera|10 Godz|05 Minuta", "2026/10/25( D: )|02 Kamera|10 Godz|06 Minuta",
               "2026/10/25( E: )|03 Kamera|10 Godz|05 Minuta", "2026/10/25( E: )|03 Kamera|11 Godz|00 Minuta",
               "2026/10/26( D: )|01 Kamera|10 Godz|05 Minuta"});
  // Three levels are ticked: a minute on D, a camera on E, whose tick must reach its minutes in
  // hours 10 and 11, and a whole other day, which must not leak into the mask of the 25th.
  for (const char* tick : {"2026/10/25( D: )|02 Kamera|10 Godz|05 Minuta", "2026/10/25( E: )|03 Kamera",
                           "2026/10/26( D: )"})
    tree.Toggle(At(tree, tick));
  // An assertion, since the checks that follow read the mask this call leaves in the tree.
  ASSERT_TRUE(tree.BuildDayMask(2026, 10, 25));
  struct Case {
    int hour, minute, camera;
    // At 10:05 camera 1 comes from D and camera 2 from E. Camera 0 is ticked at that time on the
    // 26th only, and 10:06 is recorded on D but not ticked.
    bool marked;
  } cases[] = {{10, 5, 1, true}, {10, 5, 2, true}, {10, 5, 0, false}, {11, 0, 2, true},
               {11, 0, 1, false}, {10, 6, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " camera " + std::to_string(c.camera));
    EXPECT_EQ(tree.IsCameraMarked(c.hour, c.minute, c.camera), c.marked);
  }
  // A minute is marked as soon as one camera is marked in it.
  EXPECT_TRUE(tree.IsMinuteMarked(10, 5));
  EXPECT_FALSE(tree.IsMinuteMarked(10, 6));
  // No root carries the 27th, so the build reports false, yet it still discards the mask of the
  // 25th.
  EXPECT_FALSE(tree.BuildDayMask(2026, 10, 27));
  EXPECT_FALSE(tree.IsMinuteMarked(10, 5)) << "cleared by the next build";
}

TEST(RecordTreeModel, PeriodSelectionTicksMinutesOfChosenCameras) {
  // The cameras are given by index from 0: {1} chooses "02 Kamera" and {1, 2} adds "03 Kamera".
  const auto point = [](int y, int mo, int d, int h, int mi, std::initializer_list<int> cameras) {
    tagPERIOD_POINT p{.year = y, .month = mo, .day = d, .hour = h, .minute = mi, .cameras = {}};
    for (int c : cameras) p.cameras[c] = 1;
    return p;
  };
  // The expected sets refer to these leaves by index. view[0] and view[5] are the same minute and
  // camera on two drives, and view[3] and view[1] lie one minute before and after it.
  const std::vector<std::string> view = {
      "2026/10/25( D: )|02 Kamera|10 Godz|00 Minuta", "2026/10/25( D: )|02 Kamera|10 Godz|01 Minuta",
      "2026/10/25( D: )|03 Kamera|10 Godz|00 Minuta", "2026/10/25( D: )|02 Kamera|09 Godz|59 Minuta",
      "2026/10/24( E: )|02 Kamera|10 Godz|00 Minuta", "2026/10/25( E: )|02 Kamera|10 Godz|00 Minuta",
  };
  // Both ends belong to the period, and a camera counts only when it is chosen at both. Over
  // midnight, 23:59 on the 24th to 10:00 on the 25th takes in 09:59 but neither 10:00 on the 24th
  // nor 10:01 on the 25th. Days beyond the month run on: 55 September is 25 October, so that
  // period ends at 00:00 and holds just view[4].
  struct Case {
    const char* name;
    tagPERIOD_POINT from, to;
    std::set<std::string> ticked;
  } cases[] = {
      {"10:00 to 10:00, camera 2", point(2026, 10, 25, 10, 0, {1}), point(2026, 10, 25, 10, 0, {1}),
       {view[0], view[5]}},
      {"two cameras over midnight", point(2026, 10, 24, 23, 59, {1, 2}), point(2026, 10, 25, 10, 0, {1, 2}),
       {view[0], view[2], view[3], view[5]}},
      {"a camera chosen at one end only", point(2026, 10, 25, 10, 0, {1}), point(2026, 10, 25, 10, 0, {2}), {}},
      {"from after to", point(2026, 10, 25, 10, 1, {1}), point(2026, 10, 25, 10, 0, {1}), {}},
      // 31 September is 1 October; 32 October the 1st of November.
      {"impossible dates", point(2026, 9, 31, 0, 0, {1}), point(2026, 10, 24, 9, 59, {1}), {}},
      {"impossible dates around a day", point(2026, 10, 24, 0, 0, {1}), point(2026, 9, 55, 0, 0, {1}),
       {view[4]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordTreeModel tree;
    Build(tree, view);
    tree.SelectByPeriod(c.from, c.to);
    // Comparing whole sets also catches leaves that were ticked without lying in the period.
    EXPECT_EQ(TickedLeaves(tree), c.ticked);
  }
  // Other nodes keep their ticks.
  CRecordTreeModel tree;
  Build(tree, view);
  // 10:01 lies outside the period selected next, so its tick can come only from this click.
  tree.Toggle(At(tree, view[1]));
  tree.SelectByPeriod(point(2026, 10, 25, 10, 0, {1}), point(2026, 10, 25, 10, 0, {1}));
  EXPECT_EQ(TickedLeaves(tree), (std::set<std::string>{view[0], view[1], view[5]}));
  // 10:00 from the period and 10:01 from the click fill the hour, so the selection has to update
  // the parents as a click does.
  EXPECT_EQ(At(tree, "2026/10/25( D: )|02 Kamera|10 Godz")->state, kTicked);
}

TEST(RecordTreeModel, TheDayWalkReadsDateLabelsUntilAnotherLabel) {
  // Both bracket styles are read as dates. A label of 1999 ends the walk just as an empty one
  // does, and the valid day behind it is not reached.
  struct Case {
    std::vector<std::string> roots;
    std::vector<std::array<int, 3>> days;
  } cases[] = {
      {{"2026/10/24( D: )", "2026/10/25[ E: ]"}, {{2026, 10, 24}, {2026, 10, 25}}},
      {{"2026/10/24( D: )", "1999/01/01( D: )", "2026/10/26( D: )"}, {{2026, 10, 24}}},
      {{"2026/10/24( D: )", "", "2026/10/26( D: )"}, {{2026, 10, 24}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    CRecordTreeModel tree;
    for (const std::string& r : c.roots) tree.AddRoot(r);
    // The missing drive's root follows the days in each case and must not be returned as a day,
    // even when it is the sole root.
    tree.AddMissingDrive('F');
    std::vector<std::array<int, 3>> walked;
    int y = 0, m = 0, d = 0;
    tree.ResetDayWalk();
    while (tree.NextDay(&y, &m, &d)) walked.push_back({y, m, d});
    EXPECT_EQ(walked, c.days);
    tree.ResetDayWalk();
    // The loop above ran the walk to its end, so a day can come back here only if the reset
    // returned to the first root.
    EXPECT_EQ(tree.NextDay(&y, &m, &d), !c.days.empty()) << "the walk starts again";
  }
}

TEST(RecordTreeModel, SelectedVolumesAreNamedOnceWithTheirDays) {
  CRecordTreeModel tree;
  // Volume 00013 on D lies under two hours and must be named once, while 00012 exists on both D
  // and E and stays two files. The 26th has the other label style, and its 00015 is left unticked.
  Build(tree, {"2026/10/25( D: )|10 Godz|00012 (10:05)", "2026/10/25( D: )|10 Godz|00013 (10:09)",
               "2026/10/25( D: )|11 Godz|00013 (11:00)", "2026/10/25( E: )|10 Godz|00012 (10:30)",
               "2026/10/26[ D: ]|10|00014 [10:00:00 - 10:09:59]", "2026/10/26[ D: ]|10|00015 [10:10:00 - 10:19:59]"});
  tree.AddMissingDrive('F');
  for (const char* tick : {"2026/10/25( D: )", "2026/10/25( E: )|10 Godz|00012 (10:30)",
                           "2026/10/26[ D: ]|10|00014 [10:00:00 - 10:09:59]"})
    tree.Toggle(At(tree, tick));
  tree.Toggle(tree.roots().back().get());  // a missing drive is never ticked
  EXPECT_EQ(tree.roots().back()->state, kUnticked);
  std::vector<std::string> volumes, days;
  tree.GetSelectedVolumes(volumes, days);
  // The drive comes from the day label and the five digits from the start of the leaf label. The
  // vector comparison also fixes the order, which is that of the tree.
  EXPECT_EQ(volumes, (std::vector<std::string>{"D:\\M4DATA\\M4DATA00012.DAT", "D:\\M4DATA\\M4DATA00013.DAT",
                                               "E:\\M4DATA\\M4DATA00012.DAT", "D:\\M4DATA\\M4DATA00014.DAT"}));
  // Days are whole root labels, so the 25th appears once for each drive.
  EXPECT_EQ(days, (std::vector<std::string>{"2026/10/25( D: )", "2026/10/25( E: )", "2026/10/26[ D: ]"}));
}

}  // namespace
}  // namespace archiver
