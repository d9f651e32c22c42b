/*
 * Checks how a font for the day number is found: first_readable_font goes through a list of paths
 * in order and returns the bytes of the first file it can read, while day_font_files supplies
 * candidates for the running system.
 */
#include "calendar_tray/day_font.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvanta::calendar_tray {
namespace {

TEST(FirstReadableFont, SkipsWhatCannotBeReadWhole) {
  testing::TempDir dir;
  testing::writeFile(dir.path() / "second.ttf", "second");
  testing::writeFile(dir.path() / "third.ttf", "third");
  // The missing path and the directory are skipped. Two readable files follow, so the result also
  // shows that the earlier one wins.
  const std::optional<QByteArray> font = first_readable_font(
      {(dir.path() / "missing.ttf").string(), dir.path().string(),
       (dir.path() / "second.ttf").string(), (dir.path() / "third.ttf").string()});
  ASSERT_TRUE(font);
  EXPECT_EQ(*font, QByteArray("second"));
}

TEST(FirstReadableFont, NoneWhenNothingCanBeRead) {
  testing::TempDir dir;
  EXPECT_FALSE(first_readable_font({(dir.path() / "missing.ttf").string()}));
  EXPECT_FALSE(first_readable_font({}));
}

TEST(DayFontFiles, NameAnExistingFontOfThisSystem) {
  const std::vector<std::string> files = day_font_files();
  ASSERT_FALSE(files.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(files.front())) << files.front();
}

}  // namespace
}  // namespace corvanta::calendar_tray
