/*
 * Registers URL schemes under a temporary home and reads back the two files that come of it, the
 * desktop entry and mimeapps.list. SetUp points both XDG variables into that folder before a
 * registration runs, which keeps the tests away from the user's own settings and lets them plant
 * an existing list first.
 */
#include "platform/xdg_url_handlers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace corvanta::platform {
namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class XdgUrlHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", qPrintable(home_.filePath("data")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(home_.filePath("config")), 1);
  }
  void TearDown() override {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
  }
  // An empty result means success, so callers assert it false. The first list holds the schemes to
  // declare, the second those to claim as default; mailto is only in the first.
  std::optional<QString> registerAll() {
    return registerUrlSchemeHandlers("com.corvanta", "Corvanta", "/opt/My Apps/corvanta",
                                     {"com.corvanta", "corvanta", "mailto"},
                                     {"com.corvanta", "corvanta"});
  }
  QTemporaryDir home_;
};

TEST_F(XdgUrlHandlers, DeclaresEverySchemeAndClaimsOnlyTheOwnedOnes) {
  ASSERT_FALSE(registerAll());
  const QByteArray entry = readAll(home_.filePath("data/applications/com.corvanta.desktop"));
  // The program path holds a space, so it has to stand in quotes for Exec to read it as one word.
  EXPECT_TRUE(entry.contains("Exec=\"/opt/My Apps/corvanta\" %u\n")) << entry.constData();
  EXPECT_TRUE(entry.contains(
      "MimeType=x-scheme-handler/com.corvanta;x-scheme-handler/corvanta;x-scheme-handler/mailto;"));
  const QByteArray defaults = readAll(home_.filePath("config/mimeapps.list"));
  EXPECT_TRUE(defaults.contains("x-scheme-handler/corvanta=com.corvanta.desktop"));
  EXPECT_TRUE(defaults.contains("x-scheme-handler/com.corvanta=com.corvanta.desktop"));
  EXPECT_FALSE(defaults.contains("mailto"));
}

TEST_F(XdgUrlHandlers, KeepsTheUsersOtherChoicesAndStaysIdempotent) {
  QDir().mkpath(home_.filePath("config"));
  QFile existing(home_.filePath("config/mimeapps.list"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write(
      "[Added Associations]\ntext/html=firefox.desktop;\n\n[Default Applications]\n"
      "x-scheme-handler/mailto=thunder.desktop\nx-scheme-handler/corvanta=old.desktop\n");
  // Closing flushes the planted text before registration reads it.
  existing.close();

  ASSERT_FALSE(registerAll());
  // The second run meets the first one's output; the count of 1 below fails if it adds a line
  // instead of replacing it.
  ASSERT_FALSE(registerAll());
  const QByteArray defaults = readAll(home_.filePath("config/mimeapps.list"));
  EXPECT_TRUE(defaults.contains("[Added Associations]\ntext/html=firefox.desktop;\n"));
  EXPECT_TRUE(defaults.contains("x-scheme-handler/mailto=thunder.desktop"));
  EXPECT_EQ(defaults.count("x-scheme-handler/corvanta="), 1);
  EXPECT_TRUE(defaults.contains("x-scheme-handler/corvanta=com.corvanta.desktop"));
  EXPECT_FALSE(defaults.contains("old.desktop"));
}

}  // namespace
}  // namespace corvanta::platform
