#pragma once
// How the list sorter orders rows by the text of one column, apart from the
// list widget.
//
// Kinds: 1 integer, 2 decimal (values less than 1 apart compare equal),
// 3 text, 4 text without regard to case, 5 date and time in the user's
// locale (texts that are no dates compare equal). The sort parameter is the
// kind for an ascending sort and minus the kind for a descending one; a
// kind outside 1..5 compares everything equal.
//
// Kind 2's "equal" is not transitive (1.2 = 1.7 = 2.3 but 1.2 < 2.3), so
// the rows are put in order by a merge sort of our own, which stays
// defined for any comparison and keeps equal rows in their order.

#include <QLocale>
#include <functional>
#include <string>
#include <vector>

namespace skinctl {

enum SortKind { kSortInteger = 1, kSortDecimal, kSortText, kSortTextNoCase, kSortDateTime };

// Negative, 0 or positive as `a` sorts before, with or after `b`.
int CompareSortTexts(const std::string& a, const std::string& b, int parameter,
                     const QLocale& locale = QLocale::system());

// The order of `texts` for a sort parameter: indices into `texts`.
std::vector<int> SortOrder(const std::vector<std::string>& texts, int parameter,
                           const QLocale& locale = QLocale::system());

}  // namespace skinctl
