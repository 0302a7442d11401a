/*
 * Does the page arithmetic for the main list, with records and pages counted from 0.
 */
#include "journal/paging.h"

namespace journal {

int PageCount(int count, int rows) {
  if (count <= 0 || rows <= 0) return 0;
  // Adding rows - 1 rounds up: 45 records at 20 a page give 64 / 20 = 3 pages.
  return (count + rows - 1) / rows;
}

PageEnables EnablesForPage(int selected, int pages) {
  // Tested first, so a single page turns both commands off.
  if (selected == 0) return {false, pages > 1};
  if (selected + 1 == pages && pages > 1) return {true, false};
  return {true, true};
}

OpenedPage OpenLastPage(int count, int rows) {
  OpenedPage page;
  page.pages = PageCount(count, rows);
  page.comboEnabled = count > 0;
  if (page.pages > 0) {
    page.selected = page.pages - 1;
    page.firstIndex = page.selected * rows;
  }
  page.enables = {page.pages > 1, false};
  return page;
}

HitPage PageOfHit(int index, int count, int rows) {
  HitPage page;
  page.pages = PageCount(count, rows);
  page.selected = rows > 0 ? index / rows : 0;
  page.firstIndex = page.selected * rows;
  // Record 45 at 20 a page is on page 2, which starts at record 40, so its row is 5.
  page.row = index - page.firstIndex;
  page.enables = EnablesForPage(page.selected, page.pages);
  return page;
}

}  // namespace journal
