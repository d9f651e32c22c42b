#include "connection_guard.h"

#include <array>
#include <string_view>

namespace corvanta::sqlite {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// SQLCipher pragmas that only report and change nothing.
constexpr std::array<std::string_view, 4> kReadOnlyCipherPragmas = {
    "cipher_version", "cipher_provider", "cipher_provider_version", "cipher_fips_status"};

// Key changes, key derivation settings, SQLCipher's settings, logs and
// profiles (which write to a named file), and the temporary-file folder.
bool isRefusedPragma(std::string_view name) {
  for (std::string_view allowed : kReadOnlyCipherPragmas)
    if (equalsIgnoringCase(name, allowed)) return false;
  for (std::string_view refused :
       {"key", "rekey", "hexkey", "hexrekey", "textkey", "textrekey", "cipher", "kdf_iter",
        "fast_kdf_iter", "temp_store_directory", "data_store_directory"})
    if (equalsIgnoringCase(name, refused)) return true;
  return startsWithIgnoringCase(name, "cipher_") || startsWithIgnoringCase(name, "rekey_");
}

bool isRefusedFunction(std::string_view name) {
  for (std::string_view refused : {"sqlcipher_export", "load_extension", "fts3_tokenizer"})
    if (equalsIgnoringCase(name, refused)) return true;
  return false;
}

}  // namespace

void ConnectionGuard::install(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  // Room for VACUUM's scratch database and nothing more.
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1);
  sqlite3_set_authorizer(db, &ConnectionGuard::authorize, this);
}

int ConnectionGuard::authorize(void* self, int action, const char* first, const char* second,
                               const char*, const char*) {
  return static_cast<const ConnectionGuard*>(self)->decide(action, first, second);
}

int ConnectionGuard::decide(int action, const char* first, const char* second) const {
  const std::string_view name = first ? first : "";
  switch (action) {
    case SQLITE_ATTACH:
      // `first` is the file name when it is a literal, null otherwise.
      return stepping_ && first && name.empty() ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DETACH:
      return stepping_ ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_PRAGMA:
      return isRefusedPragma(name) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_FUNCTION:
      // For functions the name is the second argument; `first` is null.
      return second && isRefusedFunction(second) ? SQLITE_DENY : SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

}  // namespace corvanta::sqlite
