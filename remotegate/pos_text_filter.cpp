/*
 * Decides whether a stored line meets the conditions of a text search. The switches have to be set
 * before the condition text is parsed, because a field whose switch is off is skipped; a reset
 * comes before both, as it clears the switches as well. Matching then only reads this state and
 * requires every switched-on condition to hold. The kind, transaction, amount and employee
 * conditions depend on the device type's definitions, so without any definitions they reject the
 * line.
 */
#include "remotegate/pos_text_filter.h"

#include <algorithm>
#include <cstdlib>

#include "common/config/config_file.h"
#include "remotegate/pos_line_tests.h"

namespace rgate {
namespace {

constexpr size_t kMaxTerm = 254;
constexpr size_t kMaxField = 255;
constexpr int kMaxEventTypes = 255;

bool Contains(const std::string& line, const std::string& term) {
  // An empty term is found in every line; returning early also keeps it away from ContainsNoCase,
  // which needs at least one character.
  return term.empty() || ContainsNoCase(line, term).has_value();
}

}  // namespace

EventTypeList ReadEventTypeNames(const std::filesystem::path& deviceFolder, size_t capacity) {
  EventTypeList out;
  const dvr::config::ConfigFile file(deviceFolder / "devevent.ini");
  out.count = std::clamp(file.Int("EVENT", "MAX", 0), 0, kMaxEventTypes);
  for (int i = 1; i <= out.count; ++i) {
    const std::string name = file.String("EVENT", "TYPE" + std::to_string(i)).substr(0, kMaxField);
    if (name.empty()) continue;
    // The extra byte is for the comma. The count stays at MAX even when names are skipped or the
    // list ends early.
    if (out.list.size() + name.size() + 1 > capacity) break;
    out.list += name + ",";
  }
  return out;
}

void CPosTextFilter::ResetConditions() {
  switches_ = 0;
  amountMode_ = 0;
  term_.clear();
  transaction_.clear();
  employee_.clear();
  kinds_.fill(false);
  kindCount_ = 0;
  first_ = second_ = 0;
}

void CPosTextFilter::ParseConditions(std::string_view text) {
  int field = 0;
  size_t from = 0;
  // A field counts only once its slash is found, so text after the last slash is ignored. Skipped
  // fields still advance the number: with switches 0 and 2 on, "abc/01/sale/" sets the term and
  // the transaction text.
  for (size_t slash = text.find('/'); slash != std::string_view::npos && field < kConditions;
       from = slash + 1, slash = text.find('/', from), ++field) {
    if (!On(field)) continue;
    const std::string value(text.substr(from, slash - from));
    switch (field) {
      case 0:
        term_ = value.substr(0, kMaxTerm);
        break;
      case 1:
        // The position in the text is the kind number: "0110" selects kinds 1 and 2. Flags beyond
        // a shorter text keep their earlier value, hence the reset between searches.
        kindCount_ = std::min<int>(static_cast<int>(value.size()), kMaxKindFlags);
        for (int k = 0; k < kindCount_; ++k) kinds_[size_t(k)] = value[size_t(k)] == '1';
        break;
      case 2:
        transaction_ = value.substr(0, kMaxField);
        break;
      case 3: {
        const size_t comma = value.find(',');
        first_ = std::strtod(value.substr(0, comma).c_str(), nullptr);
        // Without a comma the second bound is 0.
        second_ = comma == std::string::npos ? 0 : std::strtod(value.c_str() + comma + 1, nullptr);
        break;
      }
      case 4:
        employee_ = value.substr(0, kMaxField);
        break;
    }
  }
}

bool CPosTextFilter::KindMatches(const std::string& line) const {
  for (const tagTRANS_EVENT_DEF& kind : type_.kinds) {
    // The number indexes kinds_, so anything outside 0 to 99 has to be skipped first.
    if (kind.number < 0 || kind.number >= kMaxKindFlags || !kinds_[size_t(kind.number)]) continue;
    bool result = kind.position.Pass(line);
    if (!kind.required.empty() && !Contains(line, kind.required)) result = false;
    const bool tested = kind.position.Any() || !kind.required.empty();
    // With an excluded text, its absence is enough of a test by itself; without one, a kind that
    // tests nothing must not match every line.
    if (!kind.excluded.empty() ? result && !Contains(line, kind.excluded) : result && tested)
      return true;
  }
  return false;
}

bool CPosTextFilter::MatchField(std::string_view name, const std::string* wanted,
                                const std::string& line, size_t& valueAt) const {
  valueAt = std::string::npos;
  for (const tagPOS_SEARCH_DEF& field : type_.fields) {
    if (field.name != name) continue;
    bool result = true, tested = false;
    if (!field.excluded.empty()) {
      tested = true;
      if (Contains(line, field.excluded)) result = false;
    }
    if (field.position.flag == 1 && field.position.Any()) {
      tested = true;
      if (!field.position.Pass(line)) result = false;
    }
    if (field.labelFlag == 1 && !field.label.empty()) {
      // A label that is not in the line does not fail the field, it merely tests nothing; a field
      // with no other test is then passed over.
      if (const auto found = ContainsNoCase(line, field.label)) {
        tested = true;
        std::string extracted;
        size_t at = found->first;
        if (field.valueKind == 1) {
          at = found->last;
          if (!ExtractValue(line, found->last, field.extractMode, field.separator, extracted))
            result = false;
        } else if (field.valueKind == 2) {
          // The label less its last character is the value: "CASH:" at 3 runs from 3 to 7, and
          // four characters give "CASH".
          extracted = line.substr(found->first, found->last - found->first);
        }
        if (wanted && !Contains(extracted, *wanted)) result = false;
        valueAt = at;
      }
    }
    if (field.columnFlag == 1) {
      tested = true;
      const size_t start = std::min(size_t(field.startColumn), line.size());
      // The end column is exclusive and both ends are held within the line: 5 and 10 take
      // characters 5 to 9, and a line of 7 gives 5 and 6.
      const size_t end = std::clamp(size_t(field.endColumn), start, line.size());
      const std::string columns = line.substr(start, end - start);
      if (wanted && !Contains(columns, *wanted)) result = false;
      // The column start replaces a position set by the label.
      valueAt = start;
    }
    if (result && tested) return true;
  }
  return false;
}

bool CPosTextFilter::AmountMatches(size_t valueAt, const std::string& line) const {
  // The first number where the "Amount" field's value begins, else the
  // line's last number.
  double number;
  // In "TOTAL 12.00 CASH 20.00" a value beginning at TOTAL gives 12, while no known position gives
  // the last number, 20. The npos of an unknown position fails the size check and so never reaches
  // substr.
  const std::vector<double> there =
      valueAt < line.size() ? NumbersIn(std::string_view(line).substr(valueAt)) : std::vector<double>{};
  if (!there.empty()) {
    number = there.front();
  } else {
    const std::vector<double> all = NumbersIn(line);
    if (all.empty()) return false;
    number = all.back();
  }
  switch (amountMode_) {
    case 1: return number <= first_;
    case 2: return first_ <= number && number <= second_;
    case 3: return number >= first_;
    // Mode 0, which a reset leaves behind, matches no amount.
    default: return false;
  }
}

bool CPosTextFilter::MatchLine(const std::string& line) const {
  size_t valueAt;
  if (On(0) && !Contains(line, term_)) return false;
  if (On(1) && !KindMatches(line)) return false;
  if (On(2) && !MatchField("Transaction", &transaction_, line, valueAt)) return false;
  // MatchField has to run first, as it is what sets valueAt.
  if (On(3) && (!MatchField("Amount", nullptr, line, valueAt) || !AmountMatches(valueAt, line)))
    return false;
  if (On(4) && !MatchField("Employee", &employee_, line, valueAt)) return false;
  return true;
}

}  // namespace rgate
