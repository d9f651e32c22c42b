#include "tcp/tcp_commands.h"
#include "tcp/tcp_pump.h"
#include "tcp/tcp_state.h"

#include "support/core_application.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using shell::Json;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A server socket on 127.0.0.1 that hands out accepted connections.
class LoopbackListener {
 public:
  LoopbackListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd_.get(), 8);
    ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  std::uint16_t port() const { return port_; }
  std::unique_ptr<FileDescriptor> accept() const {
    return std::make_unique<FileDescriptor>(::accept(fd_.get(), nullptr, nullptr));
  }

 private:
  FileDescriptor fd_;
  std::uint16_t port_ = 0;
};

// True once the peer has closed its end (a read returns 0) within `limit`.
bool seesEndOfStream(const FileDescriptor& peer, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char byte[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{peer.get(), POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(peer.get(), byte, sizeof byte, 0);
    if (n <= 0) return true;
  }
  return false;
}

// A page's channels: records every message.
class RecordingChannels : public shell::ChannelSink {
 public:
  void sendChannelMessage(std::int64_t channelId, const Json& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back({channelId, message});
    arrived_.notify_all();
  }
  std::vector<Json> of(std::int64_t channelId) const {
    std::lock_guard lock(mutex_);
    std::vector<Json> found;
    for (const auto& [id, message] : messages_)
      if (id == channelId) found.push_back(message);
    return found;
  }
  bool waitFor(std::int64_t channelId, const std::string& event, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      for (const auto& [id, message] : messages_)
        if (id == channelId && message["event"] == event) return true;
      return false;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::int64_t, Json>> messages_;
};

class TcpBridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureCoreApplication(); }

  TcpBridge() {
    app_.state().manage(std::make_shared<tcp::TcpState>());
    addTcpCommands(table_);
  }

  shell::Answer call(const std::string& command, const Json& args, const std::string& window) {
    std::promise<shell::Answer> answer;
    shell::Invocation invocation{command, nullptr, window, channels_,
                                 [&](const shell::Answer& result) { answer.set_value(result); }};
    table_.call(app_, runtime_, std::move(invocation), args.dump());
    return answer.get_future().get();
  }

  void connect(const std::string& id, std::int64_t channel, std::uint16_t port,
               const std::string& window = "main") {
    const shell::Answer answer = call("tcp_connect",
                                      {{"id", id},
                                       {"host", "127.0.0.1"},
                                       {"port", port},
                                       {"useTls", false},
                                       {"onEvent", {{"__channel", channel}}}},
                                      window);
    ASSERT_TRUE(answer.ok()) << answer.error();
  }

  tcp::TcpState& state() { return app_.state().get<tcp::TcpState>(); }

  testing::RecordingApp app_;
  shell::CommandTable table_;
  shell::AsyncRuntime runtime_;
  std::shared_ptr<RecordingChannels> channels_ = std::make_shared<RecordingChannels>();
};

TEST_F(TcpBridge, APageThatGoesAwayTakesItsConnectionsWithIt) {
  LoopbackListener server;
  connect("from-calendar", 1, server.port(), "calendar");
  auto calendarPeer = server.accept();
  connect("from-main", 2, server.port(), "main");
  auto mainPeer = server.accept();

  state().releaseWindow("calendar");

  EXPECT_TRUE(seesEndOfStream(*calendarPeer, 5s));
  EXPECT_TRUE(channels_->waitFor(1, "close", 5s));
  EXPECT_FALSE(seesEndOfStream(*mainPeer, 300ms));
  EXPECT_TRUE(call("tcp_write", {{"id", "from-main"}, {"data", "b2s="}}, "main").ok());
  EXPECT_EQ(call("tcp_write", {{"id", "from-calendar"}, {"data", "b2s="}}, "calendar").error(),
            "tcp_write: unknown connection id from-calendar");
  call("tcp_close", {{"id", "from-main"}}, "main");
  EXPECT_TRUE(seesEndOfStream(*mainPeer, 5s));
}

// Nothing here runs the event loop, so no data message is seen to pass it:
// the pump must stop at its bound and leave the rest to TCP's flow control.
TEST_F(TcpBridge, APageThatDoesNotKeepUpStopsTheReadingAtTheBound) {
  LoopbackListener server;
  connect("flood", 3, server.port());
  auto peer = server.accept();
  ::fcntl(peer->get(), F_SETFL, O_NONBLOCK);
  const std::vector<char> block(64 * 1024, 'x');
  std::size_t accepted = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  // Sends until the connection stops taking bytes; a pump without a bound
  // would take them all.
  constexpr std::size_t kEnough = 64 * 1024 * 1024;
  while (accepted < kEnough && std::chrono::steady_clock::now() - lastProgress < 500ms) {
    const ssize_t n = ::send(peer->get(), block.data(), block.size(), MSG_NOSIGNAL);
    if (n > 0) {
      accepted += static_cast<std::size_t>(n);
      lastProgress = std::chrono::steady_clock::now();
    } else {
      std::this_thread::sleep_for(5ms);
    }
  }
  ASSERT_LT(accepted, kEnough);
  ASSERT_EQ(channels_->of(3).size(), static_cast<std::size_t>(tcp::TcpPump::kMaxInFlight));

  // Once the loop runs, the messages count as delivered and reading resumes.
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < until &&
         channels_->of(3).size() <= static_cast<std::size_t>(tcp::TcpPump::kMaxInFlight))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_GT(channels_->of(3).size(), static_cast<std::size_t>(tcp::TcpPump::kMaxInFlight));
  call("tcp_close", {{"id", "flood"}}, "main");
}

}  // namespace
}  // namespace corvanta
