/*
 * Pins down what becomes of a download on disk: which name it is saved under, which path it gets
 * when that name is taken, and which permission bits it keeps. The naming rule is checked as a
 * pure string table, while the other tests work on real files in a temporary folder of their own.
 */
#include "shell/download_files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvanta::downloads {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  std::string suggested;
  std::string saved;
};

class DownloadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DownloadNameTest, ASuggestedNameNeverLeavesTheFolderNorHidesInIt) {
  EXPECT_EQ(safeDownloadName(GetParam().suggested), GetParam().saved);
}

// Both slash styles separate folders, and only the last part is kept. Leading dots and null bytes
// go, and a name with nothing left becomes "download". The length 11 keeps the null byte in the
// string, which a plain literal would end after "re".
INSTANTIATE_TEST_SUITE_P(
    Names, DownloadNameTest,
    ::testing::Values(NameCase{"report.pdf", "report.pdf"},
                      NameCase{"../../.config/autostart/x.desktop", "x.desktop"},
                      NameCase{"..\\..\\evil.exe", "evil.exe"}, NameCase{".bashrc", "bashrc"},
                      NameCase{"..", "download"}, NameCase{"", "download"},
                      NameCase{std::string("re\0port.txt", 11), "report.txt"},
                      NameCase{"/etc/passwd", "passwd"}));

TEST(EngineDownloadsTest, ADownloadTakesAFreeNameRatherThanOverwritingAFile) {
  testing::TempDir folder;
  testing::writeFile(folder.path() / "report.pdf", "mine");
  testing::writeFile(folder.path() / "report (1).pdf", "mine too");
  // The number goes before the extension and counts up from 1, so with "report.pdf" and "report
  // (1).pdf" taken the first free one is 2.
  EXPECT_EQ(freeDownloadPath(folder.path(), "report.pdf"), folder.path() / "report (2).pdf");
  EXPECT_EQ(freeDownloadPath(folder.path(), "notes"), folder.path() / "notes");
  testing::writeFile(folder.path() / "notes", "x");
  EXPECT_EQ(freeDownloadPath(folder.path(), "notes"), folder.path() / "notes (1)");
}

TEST(EngineDownloadsTest, AFinishedDownloadIsNeverExecutable) {
  testing::TempDir folder;
  const fs::path file = folder.path() / "x.desktop";
  testing::writeFile(file, "[Desktop Entry]\nExec=touch /tmp/owned\n");
  // All three execute bits are set first, or the check below would pass on a file that never had
  // them.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  dropExecuteBits(file);
  const fs::perms left = fs::status(file).permissions();
  EXPECT_EQ(left & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
            fs::perms::none);
  EXPECT_NE(left & fs::perms::owner_read, fs::perms::none);
}

}  // namespace
}  // namespace corvanta::downloads
