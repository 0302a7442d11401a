/*
 * Finds the server for a mail from its recipient list. LookupMailHost cuts out the first
 * recipient's domain, asks the resolver for its MX records and lets ChooseMailHost pick one, with
 * the domain itself as the fallback. Recipients after the first do not influence the choice.
 */
#include "notifier/mx_lookup.h"

#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

namespace notifier {

std::vector<MxRecord> CSystemResolver::QueryMx(const std::string& domain) {
  unsigned char answer[NS_PACKETSZ * 4];
  const int length = ::res_query(domain.c_str(), ns_c_in, ns_t_mx, answer, sizeof answer);
  std::vector<MxRecord> records;
  ns_msg message;
  if (length <= 0 || ::ns_initparse(answer, length, &message) != 0) return records;
  const int count = ns_msg_count(message, ns_s_an);
  for (int i = 0; i < count; ++i) {
    ns_rr rr;
    if (::ns_parserr(&message, ns_s_an, i, &rr) != 0) break;
    // An MX record holds two bytes of preference and then a name of at least one byte, so anything
    // under 3 bytes cannot be one.
    if (ns_rr_type(rr) != ns_t_mx || ns_rr_rdlen(rr) < 3) continue;
    const unsigned char* data = ns_rr_rdata(rr);
    char name[NS_MAXDNAME];
    // Names in a DNS answer may be compressed by pointing back into it, so expansion needs the
    // bounds of the whole message.
    if (::dn_expand(ns_msg_base(message), ns_msg_end(message), data + 2, name, sizeof name) < 0)
      continue;
    records.push_back({static_cast<uint16_t>(ns_get16(data)), name});
  }
  return records;
}

std::string FirstRecipientDomain(std::string_view recipients) {
  const size_t at = recipients.find('@');
  if (at == std::string_view::npos) return {};
  const size_t end = recipients.find(';', at);
  // With "@" at 4 and ";" at 16, this takes 16 - 4 - 1 = 11 characters from position 5.
  return std::string(recipients.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
}

std::string ChooseMailHost(const std::vector<MxRecord>& records, const std::string& domain) {
  // Above every 16-bit preference, so that any record can win.
  uint32_t best = 0x10000;
  std::string host = domain;
  for (const MxRecord& r : records) {
    // Preferences 20, 10, 10 select the second record, since an equal value does not replace it.
    // Records without a name are passed over.
    if (r.preference < best && !r.exchange.empty()) {
      best = r.preference;
      host = r.exchange;
    }
  }
  return host;
}

std::string LookupMailHost(IResolver& resolver, std::string_view recipients) {
  const std::string domain = FirstRecipientDomain(recipients);
  // The empty host makes CMailService::Connect drop the job.
  if (domain.empty()) return {};
  return ChooseMailHost(resolver.QueryMx(domain), domain);
}

}  // namespace notifier
