#pragma once
// The mail host of a recipient's domain: its MX record of the lowest
// preference, through a resolver the caller gives (the system's, or a
// test's answers).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace notifier {

struct MxRecord {
  uint16_t preference = 0;
  std::string exchange;
};

class IResolver {
 public:
  virtual ~IResolver() = default;
  // The domain's MX records; empty when there is none or no answer.
  virtual std::vector<MxRecord> QueryMx(const std::string& domain) = 0;
};

// The system resolver (res_query).
class CSystemResolver : public IResolver {
 public:
  std::vector<MxRecord> QueryMx(const std::string& domain) override;
};

// The domain of the first recipient: after its first "@", up to the first
// ";" after that (or the end); empty without an "@".
std::string FirstRecipientDomain(std::string_view recipients);
// The exchange with the lowest preference (the first of equals); the
// domain itself without records.
std::string ChooseMailHost(const std::vector<MxRecord>& records, const std::string& domain);
// Both: the host to connect to for the recipients.
std::string LookupMailHost(IResolver& resolver, std::string_view recipients);

}  // namespace notifier
