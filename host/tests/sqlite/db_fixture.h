#pragma once

#include "lib/commands.h"
#include "sqlite/db_state.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

namespace corvanta::testing {

// Two distinct raw keys in SQLCipher's literal form.
inline const std::string kKey = "x'" + std::string(64, 'a') + "'";
inline const std::string kOtherKey = "x'" + std::string(64, 'b') + "'";

// A data directory in a temporary folder, the command table, and an app with
// the database state; calls go through the dispatcher as a page's do.
class DbFixture : public ::testing::Test {
 protected:
  DbFixture() : table_(commandTable()) {
    std::filesystem::create_directories(data_.dataDir());
    app_.state().manage(state_);
  }

  std::string pathOf(const std::string& name) const { return (data_.dataDir() / name).string(); }

  shell::Answer call(const std::string& command, const shell::Json& args,
                     const std::string& window = "main") {
    return callCommand(table_, app_, command, args.dump(), window);
  }

  // Calls and expects success; a failure shows its text and answers null.
  shell::Json ok(const std::string& command, const shell::Json& args,
                 const std::string& window = "main") {
    shell::Answer answer = call(command, args, window);
    EXPECT_TRUE(answer.ok()) << command << " " << args.dump() << ": " << answer.error();
    return answer.value();
  }

  // Calls and expects failure; answers the error text.
  std::string error(const std::string& command, const shell::Json& args,
                    const std::string& window = "main") {
    shell::Answer answer = call(command, args, window);
    EXPECT_FALSE(answer.ok()) << command << " " << args.dump() << " answered "
                              << answer.value().dump();
    return answer.error();
  }

  shell::Json openArgs(const std::string& path, const std::string& key = kKey) {
    return {{"path", path}, {"encryptionKey", key}};
  }
  shell::Json stmt(const std::string& path, const std::string& sql,
                   shell::Json params = shell::Json::array()) {
    return {{"path", path}, {"sql", sql}, {"params", std::move(params)}};
  }

  TempDataDir data_;
  shell::CommandTable table_;
  RecordingApp app_;
  std::shared_ptr<sqlite::DbState> state_ = std::make_shared<sqlite::DbState>();
};

// Opens a file with the plain SQLite interface, no key, outside the commands.
struct RawDatabase {
  explicit RawDatabase(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~RawDatabase() { sqlite3_close_v2(db); }
  // The error text of running `sql`, or "" on success.
  std::string run(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return text;
  }
  sqlite3* db = nullptr;
};

}  // namespace corvanta::testing
