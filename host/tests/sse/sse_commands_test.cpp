/*
 * Calls sse_connect and sse_disconnect through the command table against a scripted server on the
 * loopback address, and checks the events that app_ has recorded. The answer to a connect says no
 * more than that the stream was started; frames and the end arrive later as sse-event and
 * sse-close, matched by the connection id. They are delivered while Qt's event loop runs, so a
 * test has to wait through waitUntil before it looks. Where it checks that something did not
 * happen, or happened once, it calls settle first.
 */
#include "lib/commands.h"
#include "sse/scripted_http_server.h"
#include "support/core_application.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <regex>

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using shell::Json;
using testing::RecordingApp;
using testing::ScriptedHttpServer;
using Script = ScriptedHttpServer::Script;

class SseCommands : public ::testing::Test {
 protected:
  // Deliveries are processed through QCoreApplication, so it has to exist before the first
  // connect.
  void SetUp() override { testing::ensureCoreApplication(); }

  // Passes all four arguments even when they are empty, since a connect without authToken is
  // refused.
  shell::Answer connect(const std::string& id, const std::string& url,
                        const std::string& token = "", Json extra = Json::object()) {
    Json args = {{"connectionId", id}, {"url", url}, {"authToken", token}, {"extraHeaders", extra}};
    return testing::callCommand(table_, app_, "sse_connect", args.dump());
  }
  shell::Answer disconnect(const std::string& id) {
    return testing::callCommand(table_, app_, "sse_disconnect", Json{{"connectionId", id}}.dump());
  }

  // Returns copies in the order of arrival, limited to one event name and one connection id.
  std::vector<Json> events(const std::string& name, const std::string& id) const {
    std::vector<Json> found;
    for (const auto& event : app_.events)
      if (event.name == name && event.payload["id"] == id) found.push_back(event.payload);
    return found;
  }
  // Lets queued deliveries through until `done` holds or the time is up.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds at once, even
    // with no time left.
    while (!done()) {
      if (clock.elapsed() > limit.count()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return true;
  }
  bool waitForClose(const std::string& id) {
    return waitUntil([&] { return !events("sse-close", id).empty(); });
  }
  // Lets whatever is on its way arrive.
  void settle() {
    // The condition never holds, so this runs the event loop for the full 300 ms and ignores the
    // result.
    waitUntil([] { return false; }, 300ms);
  }

  RecordingApp app_;
  shell::CommandTable table_ = commandTable();
};

TEST_F(SseCommands, DeliversEachFrameAndEndsWithOneCloseCarryingTheSummary) {
  const std::vector<std::string> body = {"event: mail\ndata: {\"n\":1}\n\n", ": keep-alive\n",
                                         "data: a\ndata: b\n\nevent: state\n\n"};
  // The pauses keep the pieces apart on the wire, so the stream is likely to be read in several
  // parts.
  ScriptedHttpServer server({{"/events", Script{{{ScriptedHttpServer::eventStreamHead()},
                                                 {body[0], 20ms},
                                                 {body[1], 20ms},
                                                 {body[2]}}}}});
  ASSERT_TRUE(connect("s1", server.url("/events")).ok());
  ASSERT_TRUE(waitForClose("s1"));
  // A second close or a late frame would be recorded in this time and break the exact counts
  // below.
  settle();

  std::vector<Json> frames = events("sse-event", "s1");
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], (Json{{"id", "s1"}, {"type", "mail"}, {"data", "{\"n\":1}"}}));
  EXPECT_EQ(frames[1], (Json{{"id", "s1"}, {"type", "ping"}, {"data", ""}}));
  EXPECT_EQ(frames[2], (Json{{"id", "s1"}, {"type", ""}, {"data", "a\nb"}}));
  EXPECT_EQ(frames[3], (Json{{"id", "s1"}, {"type", "state"}, {"data", ""}}));

  std::vector<Json> closes = events("sse-close", "s1");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0]["statusCode"], 200);
  // Comments are not counted as frames; bytes are the body's.
  const std::string reason = closes[0]["reason"];
  // The pieces have 27, 13 and 31 bytes, so the reason must say 71; the response head is left out.
  // The seconds vary from run to run, so the pattern leaves their digits open.
  const std::size_t bytes = body[0].size() + body[1].size() + body[2].size();
  EXPECT_TRUE(
      std::regex_match(reason, std::regex(R"(eof \(after \d+\.\ds, 3 frames, )" +
                                          std::to_string(bytes) + R"( bytes, HTTP/1\.1\))")))
      << reason;
}

TEST_F(SseCommands, SendsTheStreamHeadersWithTheBearerAndTheValidExtraHeaders) {
  // The pause keeps the end of the stream apart from its head. Qt's HTTP client still sends a
  // request again when the connection closes before it has read any answer, which a loaded machine
  // can make it see: every request it sends carries the same head.
  ScriptedHttpServer server(
      {{"/events", Script{{{ScriptedHttpServer::eventStreamHead(), 200ms}}}}});
  // One extra header is valid; the other two have a space in the name and a line feed in the
  // value.
  ASSERT_TRUE(connect("h", server.url("/events"), "tok-123",
                      {{"X-Device", "d1"}, {"Bad Name", "v"}, {"X-Bad-Value", "a\nb"}})
                  .ok());
  ASSERT_TRUE(waitForClose("h"));
  // Without this check an empty list would let the loop below pass without testing anything.
  ASSERT_FALSE(server.requests().empty());
  for (const std::string& head : server.requests()) {
    EXPECT_NE(head.find("Accept: text/event-stream\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Cache-Control: no-cache\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Authorization: Bearer tok-123\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("User-Agent: Corvanta-Windows/0.1\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("X-Device: d1\r\n"), std::string::npos) << head;
    // Headers that cannot be sent are skipped; the stream still runs.
    EXPECT_EQ(head.find("Bad Name"), std::string::npos) << head;
    EXPECT_EQ(head.find("X-Bad-Value"), std::string::npos) << head;
  }
}

TEST_F(SseCommands, AnExtraAuthorizationHeaderReplacesTheBearer) {
  ScriptedHttpServer server({{"/events", Script{{{ScriptedHttpServer::eventStreamHead()}}}}});
  // The name is given in lower case, so the replacement must not depend on case. The search below
  // does, and so also shows that the name is sent as it was given.
  ASSERT_TRUE(
      connect("auth", server.url("/events"), "tok", {{"authorization", "Basic Zm9v"}}).ok());
  ASSERT_TRUE(waitForClose("auth"));
  const std::string head = server.requests().at(0);
  EXPECT_EQ(head.find("Bearer"), std::string::npos) << head;
  EXPECT_NE(head.find("authorization: Basic Zm9v\r\n"), std::string::npos) << head;
}

TEST_F(SseCommands, ARefusalClosesWithItsStatusAndNoEvents) {
  // The body is a complete event of 11 bytes, as its Content-Length says. That no event arrives
  // shows that the body of a refusal is not parsed as a stream.
  ScriptedHttpServer server(
      {{"/events",
        Script{{{"HTTP/1.1 401 Unauthorized\r\nContent-Length: 11\r\n\r\ndata: x\n\n\n\n"}}}}});
  ASSERT_TRUE(connect("r", server.url("/events")).ok());
  ASSERT_TRUE(waitForClose("r"));
  settle();
  EXPECT_TRUE(events("sse-event", "r").empty());
  ASSERT_EQ(events("sse-close", "r").size(), 1u);
  EXPECT_EQ(events("sse-close", "r")[0],
            (Json{{"id", "r"}, {"statusCode", 401}, {"reason", "http-401"}}));
}

TEST_F(SseCommands, AnUnreachableServerClosesWithoutAStatus) {
  std::string url;
  {
    // Lives just long enough to be given a port. Once it is destroyed nothing listens there, and
    // the connection is refused.
    ScriptedHttpServer gone({});
    url = gone.url("/events");
  }
  // The command still answers ok; the failure is reported by the close event.
  ASSERT_TRUE(connect("u", url).ok());
  ASSERT_TRUE(waitForClose("u"));
  const Json close = events("sse-close", "u").at(0);
  EXPECT_TRUE(close["statusCode"].is_null());
  // rfind from position 0 tests for a prefix. The rest is the network library's own wording and is
  // left open.
  EXPECT_EQ(close["reason"].get<std::string>().rfind("send-failed: ", 0), 0u) << close.dump();
}

TEST_F(SseCommands, OnlyWebAddressesAreFetched) {
  // The data address holds a well-formed event, so it would give a frame if it were fetched. The
  // address doubles as the connection id, which keeps the three cases apart.
  for (const char* url :
       {"file:///etc/hostname", "data:text/event-stream,data%3A%20x%0A%0A", "nonsense"}) {
    ASSERT_TRUE(connect(url, url).ok()) << url;
    ASSERT_TRUE(waitForClose(url)) << url;
    settle();
    EXPECT_TRUE(events("sse-event", url).empty()) << url;
    const Json close = events("sse-close", url).at(0);
    EXPECT_TRUE(close["statusCode"].is_null()) << url;
    EXPECT_EQ(close["reason"].get<std::string>().rfind("send-failed: ", 0), 0u) << close.dump();
  }
}

TEST_F(SseCommands, DisconnectStopsTheStreamSilentlyAndHangsUp) {
  // The last value is holdOpen: this server does not end the stream itself, so a client counted as
  // gone must have hung up.
  ScriptedHttpServer server(
      {{"/events", Script{{{ScriptedHttpServer::eventStreamHead()}, {"data: first\n\n"}}, true}}});
  ASSERT_TRUE(connect("d", server.url("/events")).ok());
  // Makes sure the stream is running, so the disconnect does not merely cancel a request that was
  // about to start.
  ASSERT_TRUE(waitUntil([&] { return !events("sse-event", "d").empty(); }));
  ASSERT_TRUE(disconnect("d").ok());
  EXPECT_TRUE(waitUntil([&] { return server.clientsGone() == 1; }));
  settle();
  // The caller asked for the end, so it is not told of it by a close event.
  EXPECT_TRUE(events("sse-close", "d").empty());
  // An id that is not open is no error.
  EXPECT_TRUE(disconnect("never-opened").ok());
}

TEST_F(SseCommands, ReusingAnIdReplacesTheOlderStreamWithoutItsClose) {
  ScriptedHttpServer server(
      {{"/held", Script{{{ScriptedHttpServer::eventStreamHead()}, {"data: old\n\n"}}, true}},
       {"/short", Script{{{ScriptedHttpServer::eventStreamHead()}, {"data: new\n\n"}}}}});
  ASSERT_TRUE(connect("same", server.url("/held")).ok());
  ASSERT_TRUE(waitUntil([&] { return !events("sse-event", "same").empty(); }));
  // Sent while the first stream is still held open under the same id.
  ASSERT_TRUE(connect("same", server.url("/short")).ok());
  ASSERT_TRUE(waitForClose("same"));
  // The server holds /held open, so a count of 1 means that the older connection was dropped by
  // the client.
  EXPECT_TRUE(waitUntil([&] { return server.clientsGone() == 1; }));
  settle();
  std::vector<Json> frames = events("sse-event", "same");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]["data"], "old");
  EXPECT_EQ(frames[1]["data"], "new");
  EXPECT_EQ(events("sse-close", "same").size(), 1u);  // the newer stream's only
}

TEST_F(SseCommands, ABearerWithAControlByteFailsAfterStoppingTheOlderStream) {
  ScriptedHttpServer server(
      {{"/held", Script{{{ScriptedHttpServer::eventStreamHead()}, {"data: old\n\n"}}, true}}});
  ASSERT_TRUE(connect("t", server.url("/held")).ok());
  ASSERT_TRUE(waitUntil([&] { return !events("sse-event", "t").empty(); }));
  // A line feed in the token would break the header. This error comes back in the answer itself,
  // unlike a network failure, which arrives as a close event.
  shell::Answer answer = connect("t", server.url("/held"), "bad\ntoken");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "invalid auth token bytes: failed to parse header value");
  // The older stream with this id is gone although the new one never started.
  EXPECT_TRUE(waitUntil([&] { return server.clientsGone() == 1; }));
  settle();
  // One request in total, so the refused connect sent nothing to the server.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(events("sse-close", "t").empty());
  // A tab is allowed in a header value.
  EXPECT_TRUE(connect("tab", server.url("/held"), "a\tb").ok());
  disconnect("tab");
}

TEST_F(SseCommands, ALineBeyondTheBoundClosesTheStreamWithAnErrorReason) {
  // With "data: " in front the line has 1048583 bytes against a bound of 1048576. No line feed
  // follows, so the bound has to act on an unfinished line.
  ScriptedHttpServer server({{"/flood", Script{{{ScriptedHttpServer::eventStreamHead()},
                                                {"data: " + std::string(1024 * 1024 + 1, 'x')}},
                                               true}}});
  ASSERT_TRUE(connect("big", server.url("/flood")).ok());
  ASSERT_TRUE(waitForClose("big"));
  const Json close = events("sse-close", "big").at(0);
  // The head had already arrived when the stream failed, so its status is kept, unlike for a
  // failed send.
  EXPECT_EQ(close["statusCode"], 200);
  EXPECT_EQ(close["reason"].get<std::string>().rfind(
                "error: event-stream line longer than 1048576 bytes (after ", 0),
            0u)
      << close.dump();
  // The server would keep the connection, so the client must have closed it after the error.
  EXPECT_TRUE(waitUntil([&] { return server.clientsGone() == 1; }));
}

TEST_F(SseCommands, MissingArgumentsAreRefusedByName) {
  // Both authToken and extraHeaders are left out, and the error names authToken. The check comes
  // before any connection, so the address is never used.
  shell::Answer answer = testing::callCommand(
      table_, app_, "sse_connect", Json{{"connectionId", "x"}, {"url", "http://a"}}.dump());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "invalid args `authToken` for command `sse_connect`: command sse_connect missing "
            "required key authToken");
}

}  // namespace
}  // namespace corvanta
