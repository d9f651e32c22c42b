/*
 * Checks how data_dir() chooses its folder from the environment: LOCALAPPDATA, then APPDATA, then
 * XDG_DATA_HOME, then ".local/share" under HOME, with "Corvanta" appended. A relative value is
 * passed over at each step, so the result stays absolute. The tests set these variables themselves
 * through ScopedEnv, because values inherited from the machine could otherwise decide the outcome.
 */
#include "platform/data_dir.h"

#include "support/scoped_env.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::ScopedEnv;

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
  // A fixed last choice gives the rows in which neither folder is usable a known answer.
  env.set("XDG_DATA_HOME", "/xdg/data");
  EXPECT_EQ(data_dir(), std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, DataDirCase,
    ::testing::Values(DirCase{"/l", "/r", "/l/Corvanta"}, DirCase{"", "/r", "/r/Corvanta"},
                      DirCase{nullptr, "/r", "/r/Corvanta"}, DirCase{"", "", "/xdg/data/Corvanta"},
                      DirCase{nullptr, nullptr, "/xdg/data/Corvanta"},
                      // A relative value would follow the
                      // working directory, so it is skipped.
                      DirCase{"rel/local", "/r", "/r/Corvanta"},
                      DirCase{"rel/local", "rel/roaming", "/xdg/data/Corvanta"}));

TEST(DataDir, IsNeverRelative) {
  ScopedEnv env;
  env.set("LOCALAPPDATA", nullptr);
  env.set("APPDATA", nullptr);
  env.set("XDG_DATA_HOME", nullptr);
  // HOME is not set here, so the machine's own value may take part; DataDirHome varies it.
  EXPECT_TRUE(data_dir().is_absolute()) << data_dir();
}

struct HomeCase {
  const char* xdgDataHome;
  const char* home;
};

class DataDirHome : public ::testing::TestWithParam<HomeCase> {};

TEST_P(DataDirHome, IsNeverRelative) {
  ScopedEnv env;
  env.set("LOCALAPPDATA", nullptr);
  env.set("APPDATA", nullptr);
  env.set("XDG_DATA_HOME", GetParam().xdgDataHome);
  env.set("HOME", GetParam().home);
  EXPECT_TRUE(data_dir().is_absolute()) << data_dir();
  // The parent folder is left open, since some rows offer no usable variable at all.
  EXPECT_EQ(data_dir().filename(), "Corvanta");
}

// Three rows have neither an absolute XDG_DATA_HOME nor an absolute HOME, so data_dir() must find
// an absolute folder without them.
INSTANTIATE_TEST_SUITE_P(Environment, DataDirHome,
                         ::testing::Values(HomeCase{nullptr, "/home/u"}, HomeCase{nullptr, nullptr},
                                           HomeCase{"rel/data", "/home/u"},
                                           HomeCase{"rel/data", "rel/home"},
                                           HomeCase{nullptr, "rel/home"}));

TEST(DataDir, IgnoresARelativeXdgDataHome) {
  ScopedEnv env;
  env.set("LOCALAPPDATA", nullptr);
  env.set("APPDATA", nullptr);
  env.set("XDG_DATA_HOME", "rel/data");
  env.set("HOME", "/home/u");
  // The relative value is dropped entirely and not joined to HOME, which would have given
  // "/home/u/rel/data/Corvanta".
  EXPECT_EQ(data_dir(), std::filesystem::path("/home/u/.local/share/Corvanta"));
}

}  // namespace
}  // namespace corvanta
