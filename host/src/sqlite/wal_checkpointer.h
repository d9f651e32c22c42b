#pragma once

#include "handles.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace corvanta::sqlite {

// Copies a database's write-ahead log back into its file on a thread and a
// connection of its own, so a commit does not wait for that copy and its
// sync to disk (a copy of 1,000 pages held the connection, and every
// statement queued behind it, for some 30-40 ms).
//
// It watches the writing connection's commits: past `kBackgroundFrames` log
// pages it wakes its thread for a passive checkpoint, which never blocks the
// writer or readers. Passive checkpoints cannot reset a log that is written
// to all the time, so past `kInlineFrames` the committing connection copies
// the rest itself, as SQLite's automatic checkpoint would; by then the
// thread has copied most of it. Only one checkpoint runs at a time, so when
// the thread's is still under way the commit waits for it and then copies:
// skipping the copy would let a busy log grow a commit further each time.
class WalCheckpointer {
 public:
  static constexpr int kBackgroundFrames = 1000;
  static constexpr int kInlineFrames = 8000;

  // Takes `own`, an open connection to the same file, and starts its thread.
  explicit WalCheckpointer(DatabaseHandle own);
  // Stops the thread (after a checkpoint in progress) and closes the
  // connection; the writer's commits go back to no checkpoint at all, so
  // the writer must close right after.
  ~WalCheckpointer();

  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Replaces `writer`'s automatic checkpoint with this one. Called while no
  // other thread uses `writer`.
  void watch(sqlite3* writer);

  // Checkpoints the thread has run; for tests.
  int completed() const;

 private:
  static int onCommit(void* self, sqlite3* writer, const char* schema, int frames);
  void request();
  void waitWhileCopying();
  void run();

  DatabaseHandle db_;
  sqlite3* writer_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable copied_;
  bool requested_ = false;
  bool copying_ = false;
  bool stopping_ = false;
  int completed_ = 0;
  // Last, so it starts after everything it uses exists.
  std::thread thread_;
};

}  // namespace corvanta::sqlite
