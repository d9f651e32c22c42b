/*
 * Keeps the reminders in a map behind a mutex that commands and the scheduler thread share. The
 * scheduler copies the earliest entry, waits without the lock, then claims the entry only if it is
 * unchanged. Put, remove and clear signal after unlocking, so the woken thread does not run into a
 * held lock.
 */
#include "reminder_registry.h"

namespace corvanta::alarms {

void ReminderRegistry::put(ReminderEntry entry) {
  {
    std::lock_guard lock(mutex_);
    // Copied first, because the entry that holds it is moved in the same call.
    std::string id = entry.id;
    entries_.insert_or_assign(std::move(id), std::move(entry));
  }
  wake_.notify();
}

void ReminderRegistry::remove(const std::string& id) {
  {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }
  wake_.notify();
}

void ReminderRegistry::clear() {
  {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  wake_.notify();
}

std::optional<ReminderEntry> ReminderRegistry::earliest() const {
  std::lock_guard lock(mutex_);
  const ReminderEntry* pick = nullptr;
  for (const auto& [id, entry] : entries_)
    if (!pick || entry.fireAtEpochMs < pick->fireAtEpochMs) pick = &entry;
  if (!pick) return std::nullopt;
  return *pick;
}

std::optional<ReminderEntry> ReminderRegistry::takeIfUnchanged(const std::string& id,
                                                               std::uint64_t fireAtEpochMs) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(id);
  // A reminder moved from 1000 to 2000 keeps its id, so the time is compared too.
  if (found == entries_.end() || found->second.fireAtEpochMs != fireAtEpochMs) return std::nullopt;
  ReminderEntry taken = std::move(found->second);
  entries_.erase(found);
  return taken;
}

std::size_t ReminderRegistry::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace corvanta::alarms
