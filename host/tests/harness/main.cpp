// The bridge harness: serves the host's page-callable commands as JSON lines
// on standard input and output, so page code can be tested against the real
// commands without a web engine. One request per line,
//   {"id":1,"cmd":"db_open","args":{...}}
// or, with the arguments' text after a tab so they are parsed once, as the
// application's bridge parses them,
//   {"id":1,"cmd":"db_open"}<TAB>{...}
// answered by {"id":1,"ok":<value>} or {"err":"<text>","id":1}; events and
// channel messages arrive as {"event":...,"payload":...} and
// {"channel":<id>,"message":...}. End of input ends the harness once the
// calls in flight have answered.
#include "alarms/alarm_state.h"
#include "app_config/capabilities.h"
#include "harness/harness_credential_store.h"
#include "lib/commands.h"
#include "shell/async_runtime.h"
#include "shell/served_images.h"
#include "sqlite/db_state.h"
#include "tcp/tcp_state.h"
#include "tray_badge/tray_badge_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using corvanta::shell::Json;

class LineWriter {
 public:
  void write(const Json& line) { writeText(corvanta::shell::toWireText(line)); }

  // An answer's value and a channel's message are written as they are, not
  // copied into a line object first.
  void writeAnswer(const Json& id, const Json& value) {
    writeText("{\"id\":" + id.dump() + ",\"ok\":" + corvanta::shell::toWireText(value) + "}");
  }
  void writeChannelMessage(std::int64_t channelId, const Json& message) {
    writeText("{\"channel\":" + std::to_string(channelId) +
              ",\"message\":" + corvanta::shell::toWireText(message) + "}");
  }
  // Messages given as JSON text, one line each, written together.
  void writeChannelTexts(std::int64_t channelId, const corvanta::shell::ChannelTexts& messages) {
    const std::string head = "{\"channel\":" + std::to_string(channelId) + ",\"message\":";
    std::lock_guard lock(mutex_);
    lines_.clear();  // its memory serves the next batch
    lines_.reserve(messages.bytes() + messages.size() * (head.size() + 2));
    for (std::size_t i = 0; i < messages.size(); ++i) {
      lines_ += head;
      lines_ += messages[i];
      lines_ += "}\n";
    }
    writeLocked(lines_);
  }

 private:
  void writeText(std::string text) {
    text += '\n';
    std::lock_guard lock(mutex_);
    writeLocked(text);
  }
  // Lines go out in one system call, not one for a text and one for its end.
  void writeLocked(const std::string& lines) {
    std::cout.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    std::cout.flush();
  }

  std::mutex mutex_;
  std::string lines_;
};

class HarnessChannels : public corvanta::shell::ChannelSink {
 public:
  explicit HarnessChannels(LineWriter& out) : out_(out) {}
  void sendChannelMessage(std::int64_t channelId, const Json& message) override {
    out_.writeChannelMessage(channelId, message);
  }
  void sendChannelTexts(std::int64_t channelId,
                        const corvanta::shell::ChannelTexts& messages) override {
    out_.writeChannelTexts(channelId, messages);
  }

 private:
  LineWriter& out_;
};

class HarnessApp : public corvanta::shell::AppHandle {
 public:
  explicit HarnessApp(LineWriter& out) : out_(out) {}

  corvanta::shell::ManagedState& state() override { return state_; }
  void emitAll(const std::string& event, const Json& payload) override {
    out_.write({{"event", event}, {"payload", payload}});
  }
  void emitTo(const std::string&, const std::string& event, const Json& payload) override {
    out_.write({{"event", event}, {"payload", payload}});
  }
  void requestExit(int code) override { QCoreApplication::exit(code); }

 private:
  LineWriter& out_;
  corvanta::shell::ManagedState state_;
};

}  // namespace

int main(int argc, char** argv) {
  // Requests carry whole message bodies; the streams kept in step with C's
  // stdio read them a character at a time. Nothing here writes through stdio.
  // Untied, the reader thread never flushes the output behind the writer's lock,
  // nor does a worker thread's log line on standard error (the store traces its
  // transactions there): a flush outside the lock doubles or drops output bytes.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  std::cerr.tie(nullptr);
  QCoreApplication application(argc, argv);
  LineWriter out;
  HarnessApp app(out);
  // Tests trust their own certificate authority (a PEM file) on top of the
  // compiled-in roots; the application itself has no such input.
  QList<QSslCertificate> testRoots;
  if (const char* path = std::getenv("CORVANTA_HARNESS_EXTRA_CA"))
    testRoots = QSslCertificate::fromPath(QString::fromLocal8Bit(path));
  app.state().manage(std::make_shared<corvanta::tcp::TcpState>(std::move(testRoots)));
  app.state().manage(std::make_shared<corvanta::sqlite::DbState>());
  // Images are offered as in the application; no engine here ever loads one.
  app.state().manage(std::make_shared<corvanta::shell::ServedImages>());
  // Reminders fire as in the application; the badge has no window here.
  auto alarms = std::make_shared<corvanta::alarms::AlarmState>();
  app.state().manage(alarms);
  corvanta::alarms::start_alarms(*alarms);
  app.state().manage(std::make_shared<corvanta::tray_badge::TrayBadgeState>());
  std::string storeError;
  auto credentialStore = corvanta::testing::harnessCredentialStore(storeError);
  if (!credentialStore) {
    std::cerr << storeError << '\n';
    return 2;
  }
  // The application's table without the shell's families: no web engine here.
  corvanta::CommandDeps deps;
  deps.credentials = credentialStore;
  deps.accessPolicy = std::make_shared<corvanta::app_config::Capabilities>(
      corvanta::app_config::applicationCapabilities());
  const corvanta::shell::CommandTable commands = corvanta::commandTable(deps);
  corvanta::shell::AsyncRuntime runtime;
  auto channels = std::make_shared<HarnessChannels>(out);

  // For benchmarks: the longest time the event loop was kept from a 5 ms
  // timer (a command that blocked it, or the process not being scheduled),
  // and the longest the harness's own handling of one request took there.
  const bool reportStalls =
      QCoreApplication::arguments().contains(QStringLiteral("--report-stalls"));
  qint64 longestTaskMs = 0;
  std::string longestTask;

  // `head` is the request line up to its tab; `argsText` what followed it.
  auto handleRequest = [&](const std::string& head, std::string argsText) {
    Json request = Json::parse(head, nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("id") ||
        !request["cmd"].is_string()) {
      out.write({{"id", request.is_object() && request.contains("id") ? request["id"] : Json()},
                 {"err", "harness: a request is {\"id\":..,\"cmd\":\"..\",\"args\":{..}}"}});
      return;
    }
    Json id = request["id"];
    auto respond = [&out, id](const corvanta::shell::Answer& answer) {
      if (answer.ok())
        out.writeAnswer(id, answer.value());
      else
        out.write({{"id", id}, {"err", answer.error()}});
    };
    // Calls come from the main window's page unless a request names another.
    const std::string window = request.contains("window") && request["window"].is_string()
                                   ? request["window"].get<std::string>()
                                   : "main";
    corvanta::shell::Invocation invocation{request["cmd"].get<std::string>(), nullptr, window,
                                           channels, respond};
    if (argsText.empty() && request.contains("args")) argsText = request["args"].dump();
    commands.call(app, runtime, std::move(invocation), std::move(argsText));
  };
  auto handle = [&](const std::string& head, std::string argsText) {
    if (!reportStalls) return handleRequest(head, std::move(argsText));
    QElapsedTimer took;
    took.start();
    handleRequest(head, std::move(argsText));
    if (took.elapsed() > longestTaskMs) {
      longestTaskMs = took.elapsed();
      longestTask = head;
    }
  };

  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.empty()) continue;
      // Split here, off the event loop: a line can hold tens of megabytes of
      // arguments, and copying them there would hold every other call up.
      const std::size_t tab = line.find('\t');
      std::string head = line.substr(0, tab);
      if (tab == std::string::npos)
        line.clear();
      else
        line.erase(0, tab + 1);
      corvanta::shell::runOnEventLoop(
          [&handle, head = std::move(head), argsText = std::move(line)]() mutable {
            handle(head, std::move(argsText));
          });
      line = std::string();
    }
    corvanta::shell::runOnEventLoop([&runtime] {
      runtime.drain();
      QCoreApplication::exit(0);
    });
  });
  reader.detach();  // blocked in a read when a command ends the harness

  QElapsedTimer sinceTick;
  qint64 longestStallMs = 0;
  QTimer ticker;
  if (reportStalls) {
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(5);
  }

  const int code = QCoreApplication::exec();
  runtime.drain();
  if (reportStalls) {
    std::cerr << "longest event-loop stall: " << longestStallMs << " ms\n";
    std::cerr << "longest event-loop task: " << longestTaskMs << " ms " << longestTask << '\n';
  }
  // The reader thread may still be blocked reading input; end the process
  // without running destructors it could race with.
  std::cout << std::flush;
  std::_Exit(code);
}
