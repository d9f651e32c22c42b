/*
 * Exercises a store that keeps registry-style keys and named values in an INI file, each test
 * working on a path in its own temporary folder. Writes and deletes return an optional error, so a
 * false result there means success. Reads return an outcome beside the text, which lets a missing
 * value be told apart from an empty one.
 */
#include "platform/ini_registry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace corvanta::platform {
namespace {

using Outcome = RegistryRead::Outcome;

class IniRegistryTest : public ::testing::Test {
 protected:
  // Nothing creates the cfg folder beforehand, so the first write has to make it.
  QString file() const {
    return QString::fromStdString((dir.path() / "cfg" / "registry.ini").string());
  }
  testing::TempDir dir;
};

TEST_F(IniRegistryTest, ValuesReadBackExactlyAcrossInstances) {
  IniRegistry writer(file());
  // Names and data hold characters with a meaning in INI files or paths, such as quotes,
  // semicolons, percent signs and backslashes, plus an empty name and a lone space that trimming
  // would lose.
  const std::vector<std::pair<std::string, std::string>> values{
      {"", "Corvanta Email Client"},
      {"ApplicationName", "\"/opt/Corvanta App/corvanta\" \"%1\""},
      {"with/slash\\and@at%", "a, b; c = d"},
      {"Corvanta", " "},
  };
  for (const auto& [name, data] : values)
    ASSERT_FALSE(writer.writeText("Software\\Classes\\Corvanta.Mailto", name, data)) << name;
  // A second instance, opened while the writer still exists, so the values must already be in the
  // file when writeText returns.
  const IniRegistry reader(file());
  for (const auto& [name, data] : values) {
    const RegistryRead read = reader.readText("Software\\Classes\\Corvanta.Mailto", name);
    EXPECT_EQ(read.outcome, Outcome::Value) << name;
    EXPECT_EQ(read.text, data) << name;
  }
  // A value of one key is not a value of its parent or child key.
  EXPECT_EQ(reader.readText("Software\\Classes", "ApplicationName").outcome, Outcome::Missing);
  EXPECT_EQ(reader.readText("Software\\Classes\\Corvanta.Mailto\\shell", "").outcome,
            Outcome::Missing);
}

TEST_F(IniRegistryTest, MissingFilesKeysAndValuesReadAsMissing) {
  IniRegistry registry(file());
  EXPECT_EQ(registry.readText("Software\\Run", "Corvanta").outcome, Outcome::Missing);
  ASSERT_FALSE(registry.writeText("Software\\Run", "Other", "x"));
  EXPECT_EQ(registry.readText("Software\\Run", "Corvanta").outcome, Outcome::Missing);
}

TEST_F(IniRegistryTest, DeletingRemovesOnlyThatValueAndAMissingOneIsFine) {
  IniRegistry registry(file());
  EXPECT_FALSE(registry.deleteValue("Software\\Run", "Corvanta"));  // no file yet
  ASSERT_FALSE(registry.writeText("Software\\Run", "Corvanta", "x"));
  ASSERT_FALSE(registry.writeText("Software\\Run", "Other", "y"));
  EXPECT_FALSE(registry.deleteValue("Software\\Run", "Corvanta"));
  EXPECT_FALSE(registry.deleteValue("Software\\Run", "Corvanta"));
  EXPECT_EQ(registry.readText("Software\\Run", "Corvanta").outcome, Outcome::Missing);
  EXPECT_EQ(registry.readText("Software\\Run", "Other").text, "y");
}

TEST_F(IniRegistryTest, AFolderThatCannotBeCreatedIsAnError) {
  testing::writeFile(dir.path() / "cfg", "a file in the folder's place");
  IniRegistry registry(file());
  const auto error = registry.writeText("Software\\Run", "Corvanta", "x");
  ASSERT_TRUE(error);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(error->rfind("cannot create ", 0), 0u) << *error;
}

}  // namespace
}  // namespace corvanta::platform
