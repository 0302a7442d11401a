/*
 * Keeps tickets in a fixed table searched by key under one mutex; key 0 marks a free entry, so
 * each method turns it away first.
 */
#include "remotegate/live_tickets.h"

namespace rgate {

bool CLiveTickets::Enter(const tagLIVE_TICKET& ticket) {
  if (ticket.sessionKey == 0) return false;
  std::lock_guard lock(mutex_);
  tagLIVE_TICKET* free = nullptr;
  for (auto& entry : tickets_) {
    if (entry.sessionKey == ticket.sessionKey) {
      entry = ticket;
      return true;
    }
    // The search goes on past a free entry, since the key may sit further along and would
    // otherwise be stored twice.
    if (!free && entry.sessionKey == 0) free = &entry;
  }
  if (!free) return false;
  *free = ticket;
  return true;
}

void CLiveTickets::Remove(uint32_t key) {
  if (key == 0) return;
  std::lock_guard lock(mutex_);
  for (auto& entry : tickets_)
    if (entry.sessionKey == key) entry = tagLIVE_TICKET{};
}

std::optional<tagLIVE_TICKET> CLiveTickets::Find(uint32_t key) const {
  if (key == 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (const auto& entry : tickets_)
    if (entry.sessionKey == key) return entry;
  return std::nullopt;
}

}  // namespace rgate
