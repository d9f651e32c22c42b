#include "lib/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace corvanta {
namespace {

// Sets or clears environment variables for one test and restores them after.
class ScopedEnv {
 public:
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct DirCase {
  const char* localAppData;
  const char* appData;
  const char* expected;
};

class DataDirCase : public ::testing::TestWithParam<DirCase> {};

TEST_P(DataDirCase, PicksTheFirstFolderThatIsSet) {
  ScopedEnv env;
  env.set("LOCALAPPDATA", GetParam().localAppData);
  env.set("APPDATA", GetParam().appData);
  env.set("XDG_DATA_HOME", "/xdg/data");
  EXPECT_EQ(data_dir(), std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Environment, DataDirCase,
                         ::testing::Values(DirCase{"/l", "/r", "/l/Corvanta"},
                                           DirCase{"", "/r", "/r/Corvanta"},
                                           DirCase{nullptr, "/r", "/r/Corvanta"},
                                           DirCase{"", "", "/xdg/data/Corvanta"},
                                           DirCase{nullptr, nullptr, "/xdg/data/Corvanta"}));

TEST(DataDir, IsNeverRelative) {
  ScopedEnv env;
  env.set("LOCALAPPDATA", nullptr);
  env.set("APPDATA", nullptr);
  env.set("XDG_DATA_HOME", nullptr);
  EXPECT_TRUE(data_dir().is_absolute()) << data_dir();
}

}  // namespace
}  // namespace corvanta
