#pragma once
// The main list's pages: how many, and which page commands are on.

namespace journal {

struct PageEnables {
  bool previous = false;
  bool next = false;
  bool operator==(const PageEnables&) const = default;
};

// Pages of `count` records at `rows` a page, rounded up.
int PageCount(int count, int rows);
// The enables after choosing entry `selected` of `pages` entries.
PageEnables EnablesForPage(int selected, int pages);

// A record type just chosen in the tree opens on its last page.
struct OpenedPage {
  int pages = 0;
  int selected = 0;     // the combo entry (the last page)
  int firstIndex = 0;   // the first record shown
  PageEnables enables;
  bool comboEnabled = false;
};
OpenedPage OpenLastPage(int count, int rows);

// A search hit at record `index`: its page and its row on that page.
struct HitPage {
  int pages = 0;
  int selected = 0;
  int firstIndex = 0;
  int row = 0;
  PageEnables enables;
};
HitPage PageOfHit(int index, int count, int rows);

}  // namespace journal
