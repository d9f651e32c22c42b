#pragma once

#include "support/scoped_env.h"

#include <filesystem>
#include <string>

namespace corvanta::testing {

// A fresh folder under the system temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Points the host's data directory into a fresh temporary folder for one test
// (LOCALAPPDATA), and restores the environment after.
class TempDataDir {
 public:
  TempDataDir();

  // The folder LOCALAPPDATA names; the data directory is "Corvanta" in it.
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path dataDir() const { return root_.path() / "Corvanta"; }

 private:
  TempDir root_;
  ScopedEnv env_;
};

void writeFile(const std::filesystem::path& path, const std::string& contents);
std::string readFile(const std::filesystem::path& path);

}  // namespace corvanta::testing
