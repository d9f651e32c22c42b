#pragma once

#include "shell/dispatcher.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace corvanta::testing {

// The process-wide set-up of the window suites: a temporary home whose NSS
// database trusts a test authority, and a temporary data folder.
class PopupEnvironment {
 public:
  PopupEnvironment();
  static const std::filesystem::path& authorityDir();
  static const std::filesystem::path& dataDir();

 private:
  TempDir root_;
};

// Drives the sign-in window commands the way a page does, with the event loop
// running while asynchronous commands wait for it.
class PopupTest : public ::testing::Test {
 protected:
  shell::Answer call(const std::string& command, const shell::Json& args);
  // Runs the event loop until `done` holds; false when the time ran out.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(15));
  // Runs the event loop for `span`, so what should not happen has its chance.
  void settle(std::chrono::milliseconds span = std::chrono::milliseconds(500));

  int count(const std::string& event) const;
  std::vector<shell::Json> payloads(const std::string& event) const;
  // The open top-level window titled `title`, or nullptr.
  QWidget* windowTitled(const std::string& title) const;
  std::string runtimeLog() const;

  void TearDown() override;

  RecordingApp app_;
  shell::CommandTable table_;
};

}  // namespace corvanta::testing
