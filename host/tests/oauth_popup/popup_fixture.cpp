/*
 * Prepares the environment of the window suites and gives their tests an event loop to wait on.
 * PopupEnvironment must be built before the web engine starts, because it points HOME and the data
 * folder at temporary places. PopupTest then runs commands off the test thread, reads the recorded
 * events and the log file, and closes leftover windows.
 */
#include "oauth_popup/popup_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

namespace corvanta::testing {

namespace {

// Kept at file scope because the accessors are static; both paths are empty until a
// PopupEnvironment is built.
std::filesystem::path authority;
std::filesystem::path data;

}  // namespace

PopupEnvironment::PopupEnvironment() {
  authority = root_.path() / "authority";
  const std::filesystem::path home = root_.path() / "home";
  const std::string script =
      std::string(CORVANTA_TEST_SOURCE_DIR) + "/oauth_popup/make_test_authority.sh";
  const std::string command =
      "sh '" + script + "' '" + authority.string() + "' '" + home.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make the test authority");
  setenv("HOME", home.c_str(), 1);
  data = root_.path() / "local";
  setenv("LOCALAPPDATA", data.c_str(), 1);
}

const std::filesystem::path& PopupEnvironment::authorityDir() { return authority; }
const std::filesystem::path& PopupEnvironment::dataDir() { return data; }

shell::Answer PopupTest::call(const std::string& command, const shell::Json& args) {
  // Runs on a worker so that this thread can keep serving events the command may wait for.
  // Capturing by reference holds because the function leaves only after the result is ready.
  auto answer = std::async(std::launch::async,
                           [&] { return callCommand(table_, app_, command, args.dump()); });
  while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return answer.get();
}

bool PopupTest::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // limit.
  while (!done()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void PopupTest::settle(std::chrono::milliseconds span) {
  // A condition that never holds turns the time limit into a fixed span.
  waitUntil([] { return false; }, span);
}

int PopupTest::count(const std::string& event) const { return int(payloads(event).size()); }

std::vector<shell::Json> PopupTest::payloads(const std::string& event) const {
  std::vector<shell::Json> found;
  for (const auto& recorded : app_.events)
    if (recorded.name == event) found.push_back(recorded.payload);
  return found;
}

QWidget* PopupTest::windowTitled(const std::string& title) const {
  // Hidden windows are skipped, so one that is closed but not yet deleted counts as gone.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == QString::fromStdString(title))
      return widget;
  return nullptr;
}

std::string PopupTest::runtimeLog() const {
  std::ifstream file(PopupEnvironment::dataDir() / "Corvanta" / "corvanta-runtime.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void PopupTest::TearDown() {
  // Windows left open close now, so the next test starts with none.
  for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
  settle(std::chrono::milliseconds(200));
}

}  // namespace corvanta::testing
