/*
 * Runs the opener and process commands through the command table, as named calls with JSON
 * arguments. For the opener, Qt's URL handlers are redirected to a recorder, so a test sees both
 * the command's answer and what would have reached the desktop. For the process plugin, a
 * recording application captures the exit code.
 */
#include "plugins/opener/opener_plugin.h"
#include "plugins/process/process_plugin.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QUrl>

namespace corvanta {
namespace {

using testing::callCommand;

// Stands in for the user's browser and mail program.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened.append(url); }
};

struct OpenCase {
  const char* url;
  bool opened;
};

class OpenUrl : public ::testing::TestWithParam<OpenCase> {
 protected:
  void SetUp() override {
    // Schemes that should be refused are redirected too, so one opened by mistake is recorded
    // instead of starting a real program.
    for (const char* scheme :
         {"https", "http", "mailto", "tel", "file", "javascript", "ftp", "corvanta", "smb"})
      QDesktopServices::setUrlHandler(scheme, &recorder_, "open");
    addOpenerCommands(builder_.commandTable());
  }
  // QDesktopServices keeps handlers for the whole process, while recorder_ ends with the test. The
  // list must match the one in SetUp, or a handler would be left pointing at a destroyed object.
  void TearDown() override {
    for (const char* scheme :
         {"https", "http", "mailto", "tel", "file", "javascript", "ftp", "corvanta", "smb"})
      QDesktopServices::unsetUrlHandler(scheme);
  }
  UrlRecorder recorder_;
  shell::ShellBuilder builder_;
};

TEST_P(OpenUrl, OpensOnlyWebMailAndPhoneAddresses) {
  testing::RecordingApp app;
  shell::Answer answer = callCommand(builder_.commandTable(), app, "plugin:opener|open_url",
                                     shell::Json({{"url", GetParam().url}}).dump());
  EXPECT_EQ(answer.ok(), GetParam().opened) << answer.error();
  // Checked apart from the answer, because a command could report an error and still have opened
  // the address.
  EXPECT_EQ(recorder_.opened.size(), GetParam().opened ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenUrl,
    ::testing::Values(OpenCase{"https://example.org/a?b=c", true},
                      OpenCase{"http://example.org", true},
                      OpenCase{"mailto:a@b.c?subject=hi", true}, OpenCase{"tel:+15551234", true},
                      OpenCase{"file:///etc/passwd", false}, OpenCase{"javascript:alert(1)", false},
                      OpenCase{"ftp://example.org", false}, OpenCase{"corvanta://open", false},
                      OpenCase{"https:///no-host", false}, OpenCase{"/usr/bin/xterm", false},
                      OpenCase{"smb://server/share", false}));

TEST(ProcessRestart, EndsTheApplicationAndAsksForTheNextStart) {
  shell::ShellBuilder builder;
  ProcessPlugin plugin;
  plugin.addCommands(builder.commandTable());
  testing::RecordingApp app;
  EXPECT_FALSE(plugin.restartRequested());
  EXPECT_TRUE(callCommand(builder.commandTable(), app, "plugin:process|restart", "{}").ok());
  EXPECT_TRUE(plugin.restartRequested());
  // The restart is an ordinary exit with code 0; only the plugin's flag tells it from a plain
  // quit.
  EXPECT_EQ(app.exitCode, 0);
}

}  // namespace
}  // namespace corvanta

#include "plugins_test.moc"
