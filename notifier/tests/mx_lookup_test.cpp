// The mail host of the first recipient's domain.
#include "notifier/mx_lookup.h"

#include <gtest/gtest.h>

#include <map>

namespace notifier {
namespace {

// Serves MX answers from a table and notes every domain asked for, so a test can check the host
// that was chosen as well as the queries made to find it.
class TableResolver : public IResolver {
 public:
  std::map<std::string, std::vector<MxRecord>> answers;
  std::vector<std::string> asked;
  std::vector<MxRecord> QueryMx(const std::string& domain) override {
    asked.push_back(domain);
    // operator[] adds an empty list for a domain that is not in the table, so an unknown domain
    // reads as "no records".
    return answers[domain];
  }
};

TEST(MxLookup, TheLowestPreferenceWinsAndNoneGivesTheDomain) {
  struct Case {
    const char* what;
    std::vector<MxRecord> records;
    std::string host;
  };
  const Case cases[] = {
      {"20 and 10", {{20, "mx20.x.org"}, {10, "mx10.x.org"}}, "mx10.x.org"},
      {"equal: the first", {{5, "a.x.org"}, {5, "b.x.org"}}, "a.x.org"},
      {"none", {}, "x.org"},
      {"10000 and above", {{10000, "big.x.org"}, {65535, "max.x.org"}}, "big.x.org"},
      {"only 65535", {{65535, "max.x.org"}}, "max.x.org"},
  };
  for (const Case& c : cases) {
    TableResolver resolver;
    resolver.answers["x.org"] = c.records;
    EXPECT_EQ(LookupMailHost(resolver, "alarm@x.org;other@y.org"), c.host) << c.what;
    // One entry proves a single query, and that the second recipient's y.org was not looked up.
    EXPECT_EQ(resolver.asked, std::vector<std::string>{"x.org"}) << c.what;
  }
}

TEST(MxLookup, TheDomainIsTheFirstRecipients) {
  EXPECT_EQ(FirstRecipientDomain("a@x.org"), "x.org");
  EXPECT_EQ(FirstRecipientDomain("a@x.org;b@y.org"), "x.org");
  // Without an "@" there is no domain, and the result is empty rather than the whole text.
  EXPECT_EQ(FirstRecipientDomain("nobody"), "");
}

}  // namespace
}  // namespace notifier
