/*
 * Tests the listener that catches an OAuth redirect on a loopback port. The fixture starts it
 * through the command table, a raw Client socket plays the browser, and the reported address comes
 * back as an oauth-callback-result event in the recording app. Client calls block, so
 * whileDelivering runs them on another thread while the test thread keeps processing Qt events.
 * The last test builds the wait object directly with short limits to see both timeouts.
 */
#include "lib/commands.h"
#include "oauth_popup/loopback_redirect_wait.h"
#include "support/core_application.h"
#include "support/recording_app.h"
#include "tcp/socket_thread.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <future>
#include <thread>

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using shell::Json;

// A client socket on the loopback listener, closed with the object.
class Client {
 public:
  // A failed connect is only recorded, since portRefuses depends on seeing it. The five-second
  // receive limit keeps a server that never answers from hanging the test.
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval limit{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
  // would end the test process.
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Everything until the server closes (or five seconds pass).
  std::string receiveAll() {
    std::string received;
    char buffer[1024];
    // recv gives 0 when the peer closes and -1 on error or timeout; either ends the loop with what
    // has arrived so far.
    for (ssize_t got; (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      received.append(buffer, std::size_t(got));
    return received;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Probes with a real connection that is closed at once, so a port that is still open gets a silent
// client.
bool portRefuses(std::uint16_t port) { return !Client(port).connected(); }

class LoopbackListener : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureCoreApplication(); }

  std::uint16_t listen() {
    shell::Answer answer = testing::callCommand(table_, app_, "oauth_loopback_listen", "{}");
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.value().get<std::uint16_t>();
  }
  // The reported addresses, once `expected` of them have arrived (or after
  // two seconds).
  std::vector<std::string> callbackUrls(std::size_t expected = 1) {
    QElapsedTimer clock;
    clock.start();
    // Stops as soon as enough addresses are there. After two seconds it returns what it has, so a
    // missing one fails the comparison instead of hanging.
    while (recordedUrls().size() < expected && clock.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return recordedUrls();
  }
  std::vector<std::string> recordedUrls() const {
    std::vector<std::string> urls;
    for (const auto& event : app_.events)
      if (event.name == "oauth-callback-result") urls.push_back(event.payload["url"]);
    return urls;
  }
  // Runs `client` on its own thread while queued deliveries reach the app.
  template <typename Work>
  auto whileDelivering(Work client) {
    auto result = std::async(std::launch::async, std::move(client));
    // Waits in 10 ms steps so that queued events are handled while the client still blocks in
    // recv.
    while (result.wait_for(10ms) != std::future_status::ready)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more pass for deliveries queued just as the client finished; get() then returns its
    // result or rethrows its exception.
    QCoreApplication::processEvents();
    return result.get();
  }

  testing::RecordingApp app_;
  shell::CommandTable table_ = commandTable();
};

TEST_F(LoopbackListener, AnswersTheRedirectWithTheSignedInPageAndReportsItsAddress) {
  const std::uint16_t port = listen();
  EXPECT_GT(port, 0);
  const std::string answer = whileDelivering([port] {
    Client browser(port);
    browser.send("GET /login-success?code=c0de&state=st4te HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return browser.receiveAll();
  });
  // The 4 added keeps the closing CR LF CR LF in head, so body starts right after it.
  const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 4);
  const std::string body = answer.substr(head.size());
  EXPECT_EQ(head,
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            "257\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(body.size(), 257u);
  EXPECT_NE(body.find("<h1>Signed in</h1>"), std::string::npos);
  EXPECT_EQ(callbackUrls(), std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) +
                                                     "/login-success?code=c0de&state=st4te"});
  // One request only: the port is closed afterwards.
  EXPECT_TRUE(portRefuses(port));
}

TEST_F(LoopbackListener, ABrowsersEmptyPreconnectDoesNotHideTheRealRedirect) {
  const std::uint16_t port = listen();
  whileDelivering([port] {
    // spare lives until the lambda returns, so it stays open and silent through the whole
    // exchange.
    Client spare(port);     // opened ahead and never used, as browsers do
    { Client gone(port); }  // one that closes without a word
    // Gives the listener time to meet both idle connections before the real one arrives.
    std::this_thread::sleep_for(100ms);
    Client browser(port);
    browser.send("GET /login-success?code=1 HTTP/1.1\r\n\r\n");
    return browser.receiveAll();
  });
  EXPECT_EQ(callbackUrls(), std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) +
                                                     "/login-success?code=1"});
}

TEST_F(LoopbackListener, ASlowClientIsReadUntilItsRequestLineIsWhole) {
  const std::uint16_t port = listen();
  const std::string answer = whileDelivering([port] {
    Client browser(port);
    // The request line is cut inside the path; the halves must join to /login-success?code=slow.
    browser.send("GET /login-suc");
    std::this_thread::sleep_for(300ms);
    browser.send("cess?code=slow HTTP/1.1\r\n\r\n");
    return browser.receiveAll();
  });
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(callbackUrls(), std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) +
                                                     "/login-success?code=slow"});
}

TEST_F(LoopbackListener, ARequestWithoutATargetReportsTheRoot) {
  const std::uint16_t port = listen();
  whileDelivering([port] {
    Client browser(port);
    // There is no second word to take as a target, so the reported path falls back to the root. A
    // bare newline is enough to end the line.
    browser.send("HELLO\n");
    return browser.receiveAll();
  });
  EXPECT_EQ(callbackUrls(),
            std::vector<std::string>{"http://127.0.0.1:" + std::to_string(port) + "/"});
}

TEST_F(LoopbackListener, EachCallListensOnItsOwnPort) {
  const std::uint16_t first = listen();
  const std::uint16_t second = listen();
  EXPECT_NE(first, second);
  whileDelivering([second] {
    Client browser(second);
    browser.send("GET /b HTTP/1.1\r\n\r\n");
    return browser.receiveAll();
  });
  EXPECT_EQ(callbackUrls(),
            std::vector<std::string>{"http://127.0.0.1:" + std::to_string(second) + "/b"});
  EXPECT_FALSE(portRefuses(first));  // still waiting for its own redirect
}

// The bounds, made short: the wait itself and the read of a silent connection.
TEST(LoopbackWait, GivesUpWhenNoRedirectArrivesInTime) {
  testing::ensureCoreApplication();
  ::testing::internal::CaptureStderr();
  tcp::SocketThread thread;
  // Atomic because the callback is handed to work on the socket thread while this thread reads the
  // count.
  std::atomic<int> redirects{0};
  std::promise<std::uint16_t> bound;
  thread.post([&] {
    auto* wait = new oauth::LoopbackRedirectWait([&](const std::string&) { ++redirects; },
                                                 {/*waitMs=*/300, /*readDeadlineMs=*/100, 8192},
                                                 thread.context());
    // Hands the port to the test thread; std::get throws if listen() returned anything but a port.
    bound.set_value(std::get<std::uint16_t>(wait->listen()));
  });
  const std::uint16_t port = bound.get_future().get();
  {
    // A connection that never speaks is dropped at its deadline, unanswered.
    Client silent(port);
    EXPECT_EQ(silent.receiveAll(), "");
  }
  // 400 ms is longer than the 300 ms wait, so the listener must have given up by now, even without
  // the time spent on the silent client.
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(portRefuses(port));
  EXPECT_EQ(redirects, 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "[oauth-loopback] timed out waiting for redirect — dropping listener"),
            std::string::npos);
}

}  // namespace
}  // namespace corvanta
