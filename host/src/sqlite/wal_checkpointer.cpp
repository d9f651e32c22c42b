#include "wal_checkpointer.h"

#include <cstring>

namespace corvanta::sqlite {

WalCheckpointer::WalCheckpointer(DatabaseHandle own)
    : db_(std::move(own)), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  if (writer_) sqlite3_wal_hook(writer_, nullptr, nullptr);
}

void WalCheckpointer::watch(sqlite3* writer) {
  writer_ = writer;
  sqlite3_wal_hook(writer, &WalCheckpointer::onCommit, this);
}

int WalCheckpointer::completed() const {
  std::lock_guard guard(mutex_);
  return completed_;
}

int WalCheckpointer::onCommit(void* self, sqlite3* writer, const char* schema, int frames) {
  // Runs at the end of the commit, on the writer's thread. Only the main
  // database is this thread's; an attached one keeps the inline copy at
  // SQLite's own threshold. SQLite has released the commit's write lock by
  // now, and a passive copy waits for nobody, so waiting for the thread's
  // copy cannot deadlock.
  auto* checkpointer = static_cast<WalCheckpointer*>(self);
  const bool main = std::strcmp(schema, "main") == 0;
  if (frames >= (main ? kInlineFrames : kBackgroundFrames)) {
    const auto copy = [&] {
      return sqlite3_wal_checkpoint_v2(writer, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    };
    if (copy() == SQLITE_BUSY && main) {
      checkpointer->waitWhileCopying();
      copy();
    }
  } else if (main && frames >= kBackgroundFrames) {
    checkpointer->request();
  }
  return SQLITE_OK;
}

void WalCheckpointer::waitWhileCopying() {
  std::unique_lock guard(mutex_);
  copied_.wait(guard, [this] { return !copying_; });
}

void WalCheckpointer::request() {
  {
    std::lock_guard guard(mutex_);
    requested_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::run() {
  // A connection checkpoints only once it has read the file and found it in
  // write-ahead mode; until then a checkpoint does nothing.
  sqlite3_exec(db_.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  std::unique_lock guard(mutex_);
  for (;;) {
    wake_.wait(guard, [this] { return requested_ || stopping_; });
    if (stopping_) return;
    requested_ = false;
    copying_ = true;
    guard.unlock();
    sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    guard.lock();
    copying_ = false;
    ++completed_;
    copied_.notify_all();
  }
}

}  // namespace corvanta::sqlite
