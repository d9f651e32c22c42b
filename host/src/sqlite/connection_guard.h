#pragma once

#include <sqlite3.h>

namespace corvanta::sqlite {

// What page SQL may not do on a connection: attach or detach other files
// (which would read or write files outside the data directory, in plain text
// with `sqlcipher_export`), load extensions, change or log the key, or point
// SQLCipher's logs and profiles at a file. Installed on every connection
// right after its key is set.
class ConnectionGuard {
 public:
  // Installs the authorizer and the limits. The guard must outlive `db`'s use.
  void install(sqlite3* db);

  // Marks the time a statement is being stepped rather than prepared. A page
  // ATTACH is refused when prepared; the only ATTACH allowed while stepping
  // is VACUUM's own private scratch database (an empty file name), so VACUUM
  // keeps working while VACUUM INTO another file is refused.
  class Stepping {
   public:
    explicit Stepping(ConnectionGuard& guard) : guard_(guard) { guard_.stepping_ = true; }
    ~Stepping() { guard_.stepping_ = false; }
    Stepping(const Stepping&) = delete;
    Stepping& operator=(const Stepping&) = delete;

   private:
    ConnectionGuard& guard_;
  };

 private:
  static int authorize(void* self, int action, const char* first, const char* second,
                       const char* database, const char* trigger);
  int decide(int action, const char* first, const char* second) const;

  bool stepping_ = false;
};

}  // namespace corvanta::sqlite
