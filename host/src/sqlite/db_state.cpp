/*
 * Keeps the shared databases by path: an open adds to the window's count, and the entry leaves the
 * map when no window has opens left. The table lock guards the map and the counts, while a
 * connection's own lock guards its transaction owner. releaseWindow needs both and takes the table
 * lock first.
 */
#include "db_state.h"

#include "database_path.h"
#include "key_literal.h"
#include "platform/data_dir.h"

#include <iostream>

namespace corvanta::sqlite {

void DbState::open(const std::string& window, const std::string& path,
                   std::optional<std::string> keyLiteral) {
  // Runs on each way out, the early return and the throws included, so this copy of the key text
  // is overwritten whatever happens.
  struct WipeKey {
    std::optional<std::string>& key;
    ~WipeKey() {
      if (key) wipe(*key);
    }
  } wipeKey{keyLiteral};

  std::lock_guard table(tableLock_);
  if (auto found = entries_.find(path); found != entries_.end()) {
    ++found->second->opensByWindow[window];
    return;
  }
  // Checked before anything touches the disk, so a bad key creates no file.
  if (keyLiteral && !isKeyLiteral(*keyLiteral)) throw DbError("invalid SQLCipher key literal");
  if (!isInsideDirectory(path, data_dir()))
    throw DbError("db_open: path is not inside the data directory: " + path);

  auto entry = std::make_shared<Entry>();
  entry->connection = Connection::open(path, keyLiteral);
  entry->reader = Connection::openReader(path, keyLiteral);
  entry->opensByWindow[window] = 1;
  // Entered only after both connections are open: a throw from either leaves the path absent from
  // the map.
  entries_.emplace(path, std::move(entry));
}

void DbState::close(const std::string& window, const std::string& path) {
  // Closing the last connection checkpoints the write-ahead log: that is done
  // after the table lock is let go, so other databases' statements go on.
  std::shared_ptr<Entry> closing;
  // Declared after `closing`: locals are destroyed in reverse order, so the mutex is unlocked
  // before the entry's reference is dropped.
  std::lock_guard table(tableLock_);
  auto found = entries_.find(path);
  if (found == entries_.end()) return;
  auto& opens = found->second->opensByWindow;
  auto mine = opens.find(window);
  if (mine == opens.end()) return;
  // Two opens by one window need two closes: the count goes 2, 1, 0, and only at 0 does the window
  // stop counting as an opener.
  if (--mine->second == 0) opens.erase(mine);
  if (!opens.empty()) return;
  closing = std::move(found->second);
  entries_.erase(found);
}

void DbState::releaseWindow(const std::string& window) {
  std::lock_guard table(tableLock_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = *it->second;
    {
      // The inner scope ends before the entry may be erased below, because this lock belongs to
      // the connection that the erase can destroy.
      std::lock_guard connectionLock(entry.connection->lock());
      if (entry.transactionOwner == window && !entry.connection->autocommit()) {
        entry.connection->rollbackQuietly();
        std::cerr << "[sqlite] rolled back the transaction window " << window << " left open on "
                  << it->first << std::endl;
      }
      if (entry.transactionOwner == window) entry.transactionOwner.reset();
    }
    entry.opensByWindow.erase(window);
    it = entry.opensByWindow.empty() ? entries_.erase(it) : std::next(it);
  }
}

std::shared_ptr<DbState::Entry> DbState::find(const std::string& command,
                                              const std::string& path) const {
  std::lock_guard table(tableLock_);
  auto found = entries_.find(path);
  if (found == entries_.end()) throw DbError(command + ": no open db at " + path);
  return found->second;
}

bool DbState::isOpen(const std::string& path) const {
  std::lock_guard table(tableLock_);
  return entries_.count(path) != 0;
}

// Autocommit on means no transaction is open, so the owner is cleared. An owner already set is
// kept, so another window's statement run inside the transaction does not take it over. The caller
// holds the connection's lock.
void DbState::noteTransactionOwner(Entry& entry, const std::string& window) {
  if (entry.connection->autocommit())
    entry.transactionOwner.reset();
  else if (!entry.transactionOwner)
    entry.transactionOwner = window;
}

}  // namespace corvanta::sqlite
