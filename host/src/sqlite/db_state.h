#pragma once

#include "connection.h"
#include "db_error.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace corvanta::sqlite {

// The process's open databases, keyed by the path text exactly as the page
// passed it, one connection per path shared by every window that opened it,
// and beside it one reader connection for reads of what was last committed.
// The table lock is held only to find a path's connection; each statement,
// batch or transaction then holds that connection's own lock, so statements
// on different databases run side by side.
//
// Each window's opens are counted, so one page closing a database does not
// close it under another; the connection closes when its last opener closes
// it or goes away.
class DbState {
 public:
  DbState() = default;
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Opens `path` for `window`. A path already open gains an opener and keeps
  // its connection (the key is not examined again). Throws DbError.
  void open(const std::string& window, const std::string& path,
            std::optional<std::string> keyLiteral);

  // Drops one of `window`'s opens of `path`; closes the connection when no
  // opener is left. Paths not open, or not opened by `window`, are ignored.
  void close(const std::string& window, const std::string& path);

  // Whether a statement must run inside a transaction its window opened.
  enum class Scope { Any, WindowTransaction };

  // Runs `work(connection)` under both locks. `command` names the caller in
  // the "no open db" error. Records which window left a transaction open.
  // With `Scope::WindowTransaction` the work runs only inside a transaction
  // that `window` opened: a page may send a transaction's statements behind
  // its BEGIN without waiting for the answer, and should the BEGIN fail they
  // must not run one by one outside any transaction, nor inside another
  // window's. Throws DbError otherwise.
  template <typename Work>
  auto withConnection(const std::string& command, const std::string& window,
                      const std::string& path, Work&& work, Scope scope = Scope::Any) {
    // Held here, so the entry outlives a close of its path meanwhile.
    const std::shared_ptr<Entry> entry = find(command, path);
    std::lock_guard connectionLock(entry->connection->lock());
    if (scope == Scope::WindowTransaction &&
        (entry->connection->autocommit() || entry->transactionOwner != window))
      throw DbError(command + ": the transaction this statement belongs to is not open");
    struct NoteOwner {
      Entry& entry;
      const std::string& window;
      ~NoteOwner() { noteTransactionOwner(entry, window); }
    } noteOwner{*entry, window};
    return work(*entry->connection);
  }

  // Runs `work(reader)` on `path`'s reader connection, under its own lock:
  // it waits neither for the path's statements nor for its transactions.
  template <typename Work>
  auto withReader(const std::string& command, const std::string& path, Work&& work) {
    const std::shared_ptr<Entry> entry = find(command, path);
    std::lock_guard readerLock(entry->reader->lock());
    return work(*entry->reader);
  }

  // For the shell, when a window's page reloads or the window goes away:
  // rolls back a transaction that window left open and drops its opens,
  // closing connections no other window holds.
  void releaseWindow(const std::string& window);

  bool isOpen(const std::string& path) const;

 private:
  struct Entry {
    std::unique_ptr<Connection> connection;
    // After the connection, so it closes first and the connection, closing
    // last, checkpoints and removes the write-ahead log.
    std::unique_ptr<Connection> reader;
    // Guarded by the table lock.
    std::map<std::string, int> opensByWindow;
    // The window whose statement left the connection inside a transaction;
    // guarded by the connection's lock.
    std::optional<std::string> transactionOwner;
  };

  // The entry open at `path`; throws the "no open db" error naming `command`.
  std::shared_ptr<Entry> find(const std::string& command, const std::string& path) const;
  static void noteTransactionOwner(Entry& entry, const std::string& window);

  mutable std::mutex tableLock_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> entries_;
};

}  // namespace corvanta::sqlite
