/*
 * Runs the TCP commands against real loopback sockets and checks what a page would receive. The
 * tests open a listener, connect through tcp_connect, accept the peer end and then drive that end
 * directly. What comes back lands in RecordingChannels, which keeps messages both one by one and
 * grouped by delivery, under a mutex because they can arrive from another thread. Covered are
 * release by window, the limit on undelivered messages, the exact message text and the grouping of
 * reads.
 */
#include "shell/strict_base64.h"
#include "tcp/socket_thread.h"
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

// Owns one descriptor and closes it on destruction. A negative value, such as a failed accept,
// means there is nothing to close.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable, since two owners would close the same descriptor twice.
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
    // The port stays zero, which makes the kernel pick a free one; getsockname then reads back
    // which it was.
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
  // Blocks until a connection is there. A client may connect first, because the kernel completes
  // the connection and queues it in the backlog.
  std::unique_ptr<FileDescriptor> accept() const {
    return std::make_unique<FileDescriptor>(::accept(fd_.get(), nullptr, nullptr));
  }

 private:
  FileDescriptor fd_;
  std::uint16_t port_ = 0;
};

// Sends all of `bytes` to the peer's socket.
void sendAll(const FileDescriptor& peer, const std::string& bytes) {
  // send may take only part of the data, so the loop goes on from the first unsent byte.
  for (std::size_t sent = 0; sent < bytes.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process.
    const ssize_t n = ::send(peer.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    sent += static_cast<std::size_t>(n);
  }
}

// Every byte value in turn, `size` of them.
std::string byteRamp(std::size_t size) {
  // The value wraps after 255, so byte 256 is 0 again; lost or swapped chunks then show up in a
  // comparison unless they shift by a multiple of 256.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 256);
  return bytes;
}

// True once the peer has closed its end (a read returns 0) within `limit`.
bool seesEndOfStream(const FileDescriptor& peer, std::chrono::milliseconds limit) {
  // Data that arrives before the end is read and dropped, so this also drains the socket. A failed
  // recv, such as a reset connection, counts as the end too.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char byte[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{peer.get(), POLLIN, 0};
    // Waiting in slices of 50 ms lets the deadline be checked even when nothing arrives.
    if (::poll(&entry, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(peer.get(), byte, sizeof byte, 0);
    if (n <= 0) return true;
  }
  return false;
}

// A page's channels: records every message, and the texts of each delivery
// as they came.
class RecordingChannels : public shell::ChannelSink {
 public:
  void sendChannelMessage(std::int64_t channelId, const Json& message) override {
    // A single message is recorded as a delivery of one text, so both lists cover both ways of
    // sending.
    record(channelId, {shell::toWireText(message)});
  }
  void sendChannelTexts(std::int64_t channelId, const shell::ChannelTexts& messages) override {
    // Copies are kept, so the recorded texts do not depend on the caller's buffers after this
    // call.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < messages.size(); ++i) texts.emplace_back(messages[i]);
    record(channelId, std::move(texts));
  }
  // Returns a copy taken under the lock, so the caller can walk it while further messages arrive.
  std::vector<Json> of(std::int64_t channelId) const {
    std::lock_guard lock(mutex_);
    std::vector<Json> found;
    for (const auto& [id, message] : messages_)
      if (id == channelId) found.push_back(message);
    return found;
  }
  std::vector<std::vector<std::string>> deliveriesOf(std::int64_t channelId) const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<std::string>> found;
    for (const auto& [id, texts] : deliveries_)
      if (id == channelId) found.push_back(texts);
    return found;
  }
  // Searches everything recorded so far at each wake-up, so an event that came before the call
  // counts as well. False means the limit passed without it.
  bool waitFor(std::int64_t channelId, const std::string& event, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
      for (const auto& [id, message] : messages_)
        if (id == channelId && message["event"] == event) return true;
      return false;
    });
  }

 private:
  void record(std::int64_t channelId, std::vector<std::string> texts) {
    // Both lists change under one lock, so a reader never finds a message whose delivery is not
    // yet recorded.
    std::lock_guard lock(mutex_);
    for (const std::string& text : texts) messages_.push_back({channelId, Json::parse(text)});
    // Moved only now, because the loop above still reads the texts.
    deliveries_.push_back({channelId, std::move(texts)});
    arrived_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::int64_t, Json>> messages_;
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> deliveries_;
};

// Wires the command table, the recording application and the channels together for one test.
// Members are destroyed in reverse order, so the runtime goes before the table and the
// application.
class TcpBridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureCoreApplication(); }

  TcpBridge() {
    app_.state().manage(std::make_shared<tcp::TcpState>());
    addTcpCommands(table_);
  }

  // Sends a command as the given window and blocks until it is answered. The callback refers to
  // the local promise, which get() keeps in scope until the answer is there; a second answer would
  // make set_value throw.
  shell::Answer call(const std::string& command, const Json& args, const std::string& window) {
    std::promise<shell::Answer> answer;
    shell::Invocation invocation{command, nullptr, window, channels_,
                                 [&](const shell::Answer& result) { answer.set_value(result); }};
    table_.call(app_, runtime_, std::move(invocation), args.dump());
    return answer.get_future().get();
  }

  // Opens a plain connection to the loopback listener. Its events are recorded under the channel
  // number given here, which is what the tests later look up.
  void connect(const std::string& id, std::int64_t channel, std::uint16_t port,
               const std::string& window = "main") {
    const shell::Answer answer = call("tcp_connect",
                                      {{"id", id},
                                       {"host", "127.0.0.1"},
                                       {"port", port},
                                       {"useTls", false},
                                       {"onEvent", {{"__channel", channel}}}},
                                      window);
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(answer.ok()) << answer.error();
  }

  tcp::TcpState& state() { return app_.state().get<tcp::TcpState>(); }

  testing::RecordingApp app_;
  shell::CommandTable table_;
  shell::AsyncRuntime runtime_;
  std::shared_ptr<RecordingChannels> channels_ = std::make_shared<RecordingChannels>();
};

// Two windows hold one connection each; releasing one window must close its connection and leave
// the other usable.
TEST_F(TcpBridge, APageThatGoesAwayTakesItsConnectionsWithIt) {
  LoopbackListener server;
  connect("from-calendar", 1, server.port(), "calendar");
  auto calendarPeer = server.accept();
  connect("from-main", 2, server.port(), "main");
  auto mainPeer = server.accept();

  state().releaseWindow("calendar");

  EXPECT_TRUE(seesEndOfStream(*calendarPeer, 5s));
  EXPECT_TRUE(channels_->waitFor(1, "close", 5s));
  // Proving that nothing closes takes the whole 300 ms, hence the shorter limit than for the
  // expected closes.
  EXPECT_FALSE(seesEndOfStream(*mainPeer, 300ms));
  EXPECT_TRUE(call("tcp_write", {{"id", "from-main"}, {"data", "b2s="}}, "main").ok());
  // The id is forgotten along with the socket, so even its own window can no longer write to it.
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
  // Counts what the kernel took from the peer. This is more than the pump read, since the socket
  // buffers on both sides fill up as well.
  std::size_t accepted = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  // Sends until the connection stops taking bytes; a pump without a bound
  // would take them all.
  constexpr std::size_t kEnough = 64 * 1024 * 1024;
  // Ends at 64 MiB, or once 500 ms pass without a byte taken. The socket is non-blocking, as a
  // blocking send would hang on full buffers and never reach the time check.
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
  // Exactly the bound, not just below it: the pump must use its whole allowance before it stops.
  ASSERT_EQ(channels_->of(3).size(), static_cast<std::size_t>(tcp::TcpPump::kMaxInFlight));

  // Once the loop runs, the messages count as delivered and reading resumes.
  const auto until = std::chrono::steady_clock::now() + 2s;
  // Leaves as soon as one message beyond the bound is recorded, so the two seconds are spent only
  // on failure.
  while (std::chrono::steady_clock::now() < until &&
         channels_->of(3).size() <= static_cast<std::size_t>(tcp::TcpPump::kMaxInFlight))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_GT(channels_->of(3).size(), static_cast<std::size_t>(tcp::TcpPump::kMaxInFlight));
  call("tcp_close", {{"id", "flood"}}, "main");
}

// A connection id chosen by the page, which its messages must carry as JSON.
struct IdCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string id;
};

class TcpMessageText : public TcpBridge, public ::testing::WithParamInterface<IdCase> {};

// Sends a known ramp, closes the peer and then compares every text with the expected JSON,
// character by character.
TEST_P(TcpMessageText, NamesTheEventThenTheIdAndCarriesAtMostOneReadOfData) {
  const std::string& id = GetParam().id;
  LoopbackListener server;
  connect(id, 5, server.port());
  auto peer = server.accept();
  const std::string sent = byteRamp(40000);
  sendAll(*peer, sent);
  // Closing the peer after the last byte is what brings the "close" event, which the wait below
  // uses as the sign that all data has been recorded.
  peer.reset();
  ASSERT_TRUE(channels_->waitFor(5, "close", 5s));

  // The id as a quoted JSON string with its escapes, so a\"b in JSON stands for a"b in the id.
  const std::string idJson = Json(id).dump();
  std::string received;
  std::vector<std::string> texts;
  for (const auto& delivery : channels_->deliveriesOf(5))
    texts.insert(texts.end(), delivery.begin(), delivery.end());
  ASSERT_GE(texts.size(), 4u);  // 40,000 bytes are three reads at least, then "close"
  // Stops before the last text, which is the "close" message and is checked on its own below.
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    // The payload is parsed out and put back into the expected text, so the comparison pins key
    // order, spacing and escaping whatever the chunk sizes turn out to be.
    const std::string base64 = Json::parse(texts[i]).value("data", "");
    EXPECT_EQ(texts[i], R"({"event":"data","id":)" + idJson + R"(,"data":")" + base64 + "\"}");
    auto bytes = shell::decodeStrictBase64(base64);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(bytes));
    const QByteArray& chunk = std::get<QByteArray>(bytes);
    EXPECT_LE(chunk.size(), tcp::TcpPump::kReadChunk);
    received.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  }
  // Joined in order of arrival, the chunks must give back the ramp with nothing lost, repeated or
  // swapped.
  EXPECT_EQ(received, sent);
  EXPECT_EQ(texts.back(), R"({"event":"close","id":)" + idJson + "}");
  call("tcp_close", {{"id", id}}, "main");
}

INSTANTIATE_TEST_SUITE_P(Ids, TcpMessageText,
                         ::testing::Values(IdCase{"AsThePageMakesThem", "imap-1-1765900000000"},
                                           IdCase{"WithQuoteAndBackslash", "a\"b\\c"},
                                           IdCase{"WithControlCharacters", "tab\tline\nend"},
                                           IdCase{"NotAscii", "imap-\xC3\xA9-\xF0\x9F\x98\x80"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bytes of a channel's data messages so far, in order.
std::string dataOf(const RecordingChannels& channels, std::int64_t channelId) {
  std::string bytes;
  for (const Json& message : channels.of(channelId)) {
    auto decoded = shell::decodeStrictBase64(message.value("data", ""));
    const QByteArray& chunk = std::get<QByteArray>(decoded);
    bytes.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  }
  return bytes;
}

// Chunks that wait together are handed to the page together, each still one
// message of at most a read's size.
TEST_F(TcpBridge, ReadsWaitingTogetherReachThePageAsOneDelivery) {
  // Holds up the socket thread while data piles up, then checks that the first delivery carries
  // several messages.
  LoopbackListener server;
  connect("burst", 6, server.port());
  auto peer = server.accept();
  // The socket thread is held while what the kernel takes of a burst arrives.
  std::promise<void> release;
  // Two promises form a handshake: held tells the test that the thread is occupied, release lets
  // it go on.
  std::promise<void> held;
  // The future is shared because a plain one cannot be copied, which would make the lambda
  // move-only.
  state().thread()->post([&held, wait = release.get_future().share()] {
    held.set_value();
    wait.wait();
  });
  // Without this wait the burst could be read before the thread is blocked, and the chunks would
  // not pile up.
  held.get_future().wait();
  const std::string sent = byteRamp(256 * 1024);
  ::fcntl(peer->get(), F_SETFL, O_NONBLOCK);
  // Non-blocking here, because nobody is reading: the kernel takes what fits and the call returns
  // that count.
  const ssize_t early = ::send(peer->get(), sent.data(), sent.size(), MSG_NOSIGNAL);
  ::fcntl(peer->get(), F_SETFL, 0);
  // Gives the bytes time to reach the receiving socket before reading resumes.
  std::this_thread::sleep_for(100ms);
  release.set_value();
  // More than two full reads must be waiting, or grouping would not be put to the test. It also
  // stops a failed send of -1 from being used as an offset below.
  ASSERT_GT(early, 2 * tcp::TcpPump::kReadChunk);
  sendAll(*peer, sent.substr(static_cast<std::size_t>(early)));

  const auto until = std::chrono::steady_clock::now() + 5s;
  // Polls the total size, since the number of messages depends on how the reads fall.
  while (dataOf(*channels_, 6).size() < sent.size() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(dataOf(*channels_, 6), sent);
  const auto deliveries = channels_->deliveriesOf(6);
  ASSERT_FALSE(deliveries.empty());
  // Only the first delivery is sure to hold a backlog; later ones may carry a single chunk.
  EXPECT_GT(deliveries.front().size(), 1u);
  for (const Json& message : channels_->of(6)) {
    auto bytes = shell::decodeStrictBase64(message.value("data", ""));
    EXPECT_LE(std::get<QByteArray>(bytes).size(), tcp::TcpPump::kReadChunk);
  }
  call("tcp_close", {{"id", "burst"}}, "main");
}

}  // namespace
}  // namespace corvanta
