/*
 * Tests how the application reacts to window events: closing, losing focus and dropped files. Most
 * tests call on_main_window_event directly with a made-up event and look at the window, the return
 * value and the events recorded by app_. The last one starts a step earlier, with a Qt drop, and
 * checks the event that the window makes of it.
 */
#include "lib/window_events.h"

#include "file_read/read_grants.h"
#include "support/brotli_fixture.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <fstream>

namespace corvanta {
namespace {

using shell::WindowEvent;
using shell::WindowEventKind;

class WindowEvents : public ::testing::Test {
 protected:
  // Builds a window without an event handler, so the tests pass events in by hand. The window uses
  // profile_, which outlives it because fixture members are destroyed after the test body.
  std::unique_ptr<shell::WebViewWindow> window(const std::string& label) {
    shell::WindowSpec spec{label, "index.html", label, 300, 200, 0, 0, false};
    return std::make_unique<shell::WebViewWindow>(spec, &profile_, nullptr);
  }

  QWebEngineProfile profile_;  // off the record
  testing::RecordingApp app_;
};

TEST_F(WindowEvents, ClosingTheMainWindowHidesItToTheTray) {
  auto main = window("main");
  main->show();
  // True reports that the close was turned into a hide; the other events in these tests that check
  // the result expect false.
  EXPECT_TRUE(on_main_window_event(app_, *main, {WindowEventKind::CloseRequested, {}}));
  EXPECT_FALSE(main->isVisible());
  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].name, "window-hidden-to-tray");
  EXPECT_TRUE(app_.events[0].payload.is_null());
}

TEST_F(WindowEvents, OtherWindowsCloseNormallyAndOnlyThePopoverHidesOnFocusLoss) {
  auto calendar = window("calendar");
  auto main = window("main");
  calendar->show();
  main->show();
  EXPECT_FALSE(on_main_window_event(app_, *calendar, {WindowEventKind::CloseRequested, {}}));
  EXPECT_FALSE(on_main_window_event(app_, *main, {WindowEventKind::FocusLost, {}}));
  EXPECT_TRUE(main->isVisible());
  // Hiding the popover is a side effect: the result is false, just as for "main", which stays
  // visible on the same event.
  EXPECT_FALSE(on_main_window_event(app_, *calendar, {WindowEventKind::FocusLost, {}}));
  EXPECT_FALSE(calendar->isVisible());
  EXPECT_TRUE(app_.events.empty());
}

TEST_F(WindowEvents, DroppedFilesAreGrantedBeforeTheyAreAnnouncedAllOfThem) {
  QTemporaryDir dir;
  const std::string dropped = dir.filePath("dropped.eml").toStdString();
  std::ofstream(dropped) << "Subject: hi\r\n";
  // This file is never created, yet its path must still be announced along with the other.
  const std::string missing = dir.filePath("gone.eml").toStdString();
  auto main = window("main");

  // A string result is the refusal. Checking it first shows that the grant below comes from the
  // drop and was not there before.
  ASSERT_TRUE(std::holds_alternative<std::string>(check_path_granted(dropped, "read")));
  on_main_window_event(app_, *main,
                       {WindowEventKind::FilesDropped,
                        {QString::fromStdString(dropped), QString::fromStdString(missing)}});

  EXPECT_TRUE(std::holds_alternative<std::filesystem::path>(check_path_granted(dropped, "read")));
  ASSERT_EQ(app_.events.size(), 1u);
  EXPECT_EQ(app_.events[0].name, "native-file-drop");
  // Both paths are announced in the order they were dropped, the missing one included.
  EXPECT_EQ(app_.events[0].payload, (shell::Json{{"paths", {dropped, missing}}}));
}

// The drop as the window receives it from the platform's drag and drop.
class DropTarget : public shell::WebViewWindow {
 public:
  using WebViewWindow::dropEvent;
  using WebViewWindow::WebViewWindow;
};

TEST_F(WindowEvents, ADropOfFilesOnTheWindowReachesTheHandlerWithItsLocalFilesOnly) {
  std::vector<WindowEvent> seen;
  shell::WindowSpec spec{"main", "index.html", "main", 300, 200, 0, 0, false};
  DropTarget main(spec, &profile_, [&](shell::WebViewWindow&, const WindowEvent& e) {
    seen.push_back(e);
    return false;
  });
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/a.pdf"), QUrl("https://example.org/x")});
  // The event only points to the mime data, so `data` must outlive it.
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  main.dropEvent(&drop);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, WindowEventKind::FilesDropped);
  // The https address is left out because it is not a local file; the remaining one arrives as a
  // plain path, without the file: scheme.
  EXPECT_EQ(seen[0].paths, QStringList{"/tmp/a.pdf"});
}

}  // namespace
}  // namespace corvanta
