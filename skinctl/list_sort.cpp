/*
 * Works out the order of rows from their column texts without touching a widget. SortOrder starts
 * from the row numbers in sequence and lets MergeSort rearrange them, with CompareSortTexts
 * judging each pair. That function splits the signed parameter into direction and kind, and
 * CompareByKind then reads both texts afresh for every comparison.
 */
#include "skinctl/list_sort.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/win/text_case.h"

namespace skinctl {

namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// A date and time as the user writes them: the locale's short and long
// forms with or without the time, or ISO 8601.
std::optional<QDateTime> ParseDateTime(const std::string& text, const QLocale& locale) {
  const QString s = QString::fromStdString(text).trimmed();
  // A full date and time is tried before a bare date, which counts as midnight. ISO 8601 gets its
  // turn only when both locale forms fail.
  for (auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
    QDateTime dt = locale.toDateTime(s, format);
    if (dt.isValid()) return dt;
    const QDate date = locale.toDate(s, format);
    if (date.isValid()) return QDateTime(date, QTime(0, 0));
  }
  const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
  if (iso.isValid()) return iso;
  return std::nullopt;
}

int CompareByKind(const std::string& a, const std::string& b, int kind, const QLocale& locale) {
  switch (kind) {
    case kSortInteger: {
      // A text with no leading number reads as 0 and sorts among the zeros.
      const long x = std::atol(a.c_str()), y = std::atol(b.c_str());
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case kSortDecimal: {
      // Cutting the difference toward zero is what makes near values equal: 2.3 - 1.2 leaves 1,
      // but 1.7 - 1.2 leaves 0.
      const double d = std::trunc(std::atof(a.c_str()) - std::atof(b.c_str()));
      return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    case kSortText:
      return Sign(std::strcmp(a.c_str(), b.c_str()));
    case kSortTextNoCase:
      return win::CompareNoCase(a, b);
    case kSortDateTime: {
      const auto x = ParseDateTime(a, locale), y = ParseDateTime(b, locale);
      // One unreadable text makes the pair equal, so equality is not transitive for this kind
      // either.
      if (!x || !y || *x == *y) return 0;
      return *x < *y ? -1 : 1;
    }
    default:
      return 0;
  }
}

// A stable merge sort that needs nothing of the comparison but an answer.
void MergeSort(std::vector<int>& order, const std::function<int(int, int)>& compare) {
  std::vector<int> buffer(order.size());
  // Sorted runs of 1, 2, 4 and so on are merged in pairs; five rows take three passes. Clamping
  // mid and hi means a last run without a partner is simply copied, so the buffer is complete
  // before the swap.
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, order.size());
      const size_t hi = std::min(lo + 2 * width, order.size());
      size_t i = lo, j = mid, k = lo;
      // The right run goes first only when it is strictly smaller, which keeps equal rows in their
      // order.
      while (i < mid && j < hi)
        buffer[k++] = compare(order[j], order[i]) < 0 ? order[j++] : order[i++];
      while (i < mid) buffer[k++] = order[i++];
      while (j < hi) buffer[k++] = order[j++];
    }
    order.swap(buffer);
  }
}

}  // namespace

int CompareSortTexts(const std::string& a, const std::string& b, int parameter,
                     const QLocale& locale) {
  const int sign = parameter >= 0 ? 1 : -1;
  // Parameter -3 gives sign -1 and kind 3. Negating the answer leaves 0 as it is, so equal rows
  // keep their order in a descending sort too.
  return sign * CompareByKind(a, b, parameter * sign, locale);
}

std::vector<int> SortOrder(const std::vector<std::string>& texts, int parameter,
                           const QLocale& locale) {
  std::vector<int> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  MergeSort(order,
            [&](int x, int y) { return CompareSortTexts(texts[x], texts[y], parameter, locale); });
  return order;
}

}  // namespace skinctl
