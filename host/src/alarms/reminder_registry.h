#pragma once

#include "wake_signal.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace corvanta::alarms {

struct ReminderEntry {
  std::string id;  // the reminder key
  std::string accountId;
  std::string eventId;
  std::string reminderKey;
  std::string title;
  std::string body;
  std::uint64_t occurrenceStartMs = 0;
  std::uint64_t fireAtEpochMs = 0;
};

// The reminders the page wants delivered, in memory only. Every change wakes
// the scheduler; the lock is held only for the map operation itself.
class ReminderRegistry {
 public:
  // Inserts `entry` under its id, replacing one with the same id.
  void put(ReminderEntry entry);
  void remove(const std::string& id);
  void clear();

  // A copy of the entry due first (the first met among equal times), or none.
  std::optional<ReminderEntry> earliest() const;
  // Removes and answers the entry under `id` when it still fires at
  // `fireAtEpochMs`; none when it was cancelled or rescheduled meanwhile.
  std::optional<ReminderEntry> takeIfUnchanged(const std::string& id, std::uint64_t fireAtEpochMs);

  std::size_t size() const;
  WakeSignal& wakeSignal() { return wake_; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ReminderEntry> entries_;
  WakeSignal wake_;
};

}  // namespace corvanta::alarms
