/*
 * Checks that avatar pictures are stored in a file named after their SHA-256 hash, with an
 * extension taken from the content type. One test goes through the cache_avatar command and the
 * data directory, the others call AvatarCache directly on a temporary folder. A store call answers
 * with either the file's path or an error text, so the tests look at which alternative is held
 * before reading it.
 */
#include "notify/avatar_cache.h"
#include "lib/commands.h"
#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace corvanta::notify {
namespace {

using testing::readFile;
using testing::TempDataDir;
using testing::writeFile;

const shell::Bytes kPicture{0x89, 'P', 'N', 'G', 1, 2, 3};

// Qt gives the digest in lower case; `upper` yields the same digest in capitals, for checking that
// the cache accepts it and keeps the caller's spelling.
std::string sha256(const shell::Bytes& bytes, bool upper = false) {
  const QByteArray hex =
      QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size())),
                               QCryptographicHash::Sha256)
          .toHex();
  return (upper ? hex.toUpper() : hex).toStdString();
}

std::string bytesText(const shell::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The match is case-sensitive, so `image/PNG` gets `bin` like an unknown or empty type. Both JPEG
// spellings share one extension.
TEST(AvatarExtension, FollowsTheContentTypeExactly) {
  for (const auto& [type, extension] :
       std::vector<std::pair<std::string, std::string>>{{"image/png", "png"},
                                                        {"image/jpg", "jpg"},
                                                        {"image/jpeg", "jpg"},
                                                        {"image/gif", "gif"},
                                                        {"image/webp", "webp"},
                                                        {"image/svg+xml", "svg"},
                                                        {"image/PNG", "bin"},
                                                        {"application/pdf", "bin"},
                                                        {"", "bin"}})
    EXPECT_EQ(avatarExtension(type), extension) << type;
}

TEST(AvatarCacheCommand, StoresThePictureUnderItsHashInTheDataDirectory) {
  TempDataDir data;
  testing::RecordingApp app;
  const std::string sha = sha256(kPicture, true);  // letter case is kept
  shell::Json bytes = kPicture;
  const std::string args =
      shell::Json{{"sha", sha}, {"contentType", "image/png"}, {"bytes", bytes}}.dump();
  shell::Answer answer = testing::callCommand(commandTable(), app, "cache_avatar", args);
  ASSERT_TRUE(answer.ok()) << answer.error();
  const std::filesystem::path expected = data.dataDir() / "avatars" / (sha + ".png");
  // The hash was sent in capitals, so the name must be in capitals too; a cache that normalised
  // the case would answer with another path.
  EXPECT_EQ(answer.value(), expected.string());
  EXPECT_EQ(readFile(expected), bytesText(kPicture));
}

TEST(AvatarCache, RefusesNamesThatAreNotTheBytesHash) {
  testing::TempDir dir;
  const AvatarCache cache(dir.path() / "avatars");
  struct Case {
    std::string sha;
    std::string error;
  };
  // A well-formed digest of different bytes. It passes the hex check and so reaches the comparison
  // with the picture, unlike `../etc`, which the hex check stops before it can become part of a
  // path.
  const std::string other = sha256({1, 2, 3});
  for (const Case& c : {Case{"", "empty sha"}, Case{"xyz", "non-hex sha: xyz"},
                        Case{"../etc", "non-hex sha: ../etc"},
                        Case{other, "sha does not match the bytes: " + other}}) {
    auto stored = cache.store(c.sha, "image/png", kPicture);
    ASSERT_TRUE(std::holds_alternative<std::string>(stored)) << c.sha;
    EXPECT_EQ(std::get<std::string>(stored), c.error);
  }
  // A mismatch must be found before anything is left under the wrong name.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "avatars" / (other + ".png")));
}

TEST(AvatarCache, KeepsAGoodFileAndReplacesOneWhoseContentDoesNotMatch) {
  testing::TempDir dir;
  const AvatarCache cache(dir.path());
  const std::string sha = sha256(kPicture);
  // `image/x` is not a known type, so the file ends in `.bin`.
  const std::filesystem::path file = dir.path() / (sha + ".bin");

  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(cache.store(sha, "image/x", kPicture)));
  const auto written = std::filesystem::last_write_time(file);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(cache.store(sha, "image/x", kPicture)));
  // An unchanged time shows that the second call left the matching file alone instead of writing
  // it again.
  EXPECT_EQ(std::filesystem::last_write_time(file), written);

  // The name is still right but the content is not, as after an interrupted write. The cache
  // therefore has to check the content of an existing file, not just that it exists.
  writeFile(file, "torn");
  auto again = cache.store(sha, "image/x", kPicture);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(again));
  EXPECT_EQ(readFile(file), bytesText(kPicture));
}

TEST(AvatarCache, ReportsAFolderThatCannotBeCreated) {
  testing::TempDir dir;
  // A regular file in the middle of the path makes creating the folder below it fail, without
  // depending on permissions.
  writeFile(dir.path() / "blocker", "a file where the folder should be");
  const AvatarCache cache(dir.path() / "blocker" / "avatars");
  auto stored = cache.store(sha256(kPicture), "image/png", kPicture);
  ASSERT_TRUE(std::holds_alternative<std::string>(stored));
  // Only the prefix is compared, because the rest is the system's own wording of the error.
  EXPECT_EQ(std::get<std::string>(stored).rfind(
                "create " + (dir.path() / "blocker" / "avatars").string() + " failed: ", 0),
            0u)
      << std::get<std::string>(stored);
}

}  // namespace
}  // namespace corvanta::notify
