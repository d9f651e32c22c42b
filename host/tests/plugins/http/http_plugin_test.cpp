/*
 * Drives the HTTP commands, and some of the classes beneath them, against a server on loopback.
 * The command fetch checks its arguments and returns a request id, fetch_send waits for the
 * response head, and fetch_read_body hands out base64 pieces until it reports done. The id is
 * unknown after that, as it is after a cancel or a timeout, and an unused request is also dropped
 * after an idle period. The echo path describes the request as the server received it, so tests
 * can compare both ends, and an empty request list on the server confirms that a refusal came
 * early.
 */
#include "plugins/http/http_plugin.h"

#include "app_config/capabilities.h"
#include "plugins/http/http_requests.h"
#include "plugins/http/loopback_http_server.h"
#include "plugins/http/redirects.h"
#include "support/core_application.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <future>
#include <thread>

namespace corvanta {
namespace {

using shell::Answer;
using shell::Json;
using testing::callCommand;
using testing::LoopbackHttpServer;
using testing::patternBytes;

// [[name, value], ...] as the page sends header fields.
Json fields(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  // Explicit arrays are used because a brace list of pairs that begin with strings would become a
  // JSON object, which cannot hold a repeated field name.
  Json list = Json::array();
  for (const auto& [name, value] : pairs) list.push_back(Json::array({name, value}));
  return list;
}

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }
QByteArray unbase64(const Json& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text.get<std::string>()));
}

// The five commands against a real server on loopback, called as the page
// calls them.
class HttpPlugin : public ::testing::Test {
 protected:
  // The network classes need a Qt application object before the first request is made.
  static void SetUpTestSuite() { testing::ensureCoreApplication(); }

  HttpPlugin() { addHttpPluginCommands(table_); }

  // Serialises the arguments to text, as they would arrive from a page. The window name matters
  // only once an access policy is installed on the table.
  Answer call(const std::string& command, const Json& args, const std::string& window = "main") {
    return callCommand(table_, app_, "plugin:http|" + command, args.dump(), window);
  }

  // Returns as soon as the request is accepted, without waiting for a response. On failure it
  // records the error and gives 0, so the calling test continues.
  std::uint64_t start(Json args) {
    Answer answer = call("fetch", args);
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.ok() ? answer.value().get<std::uint64_t>() : 0;
  }

  // Blocks until the response head has arrived. The result has the status, final URL and headers
  // but no body, which stays to be read under the same id.
  Json send(std::uint64_t rid) {
    Answer answer = call("fetch_send", {{"rid", rid}});
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.value();
  }

  // Yields the head only and drops the id, so it suits tests that do not care about the body.
  Json get(const std::string& path, Json headers = Json::array()) {
    return send(start({{"method", "GET"}, {"url", server_.url(path)}, {"headers", headers}}));
  }

  // Reads the whole body; each piece must be non-empty and at most `maxBytes`.
  QByteArray readAll(std::uint64_t rid, std::uint32_t maxBytes = 256 * 1024) {
    QByteArray body;
    for (;;) {
      Answer answer = call("fetch_read_body", {{"rid", rid}, {"maxBytes", maxBytes}});
      EXPECT_TRUE(answer.ok()) << answer.error();
      // A failed read also ends the loop and returns what has come so far; the expectation above
      // has already recorded the failure.
      if (!answer.ok() || answer.value()["done"].get<bool>()) return body;
      const QByteArray piece = unbase64(answer.value()["data"]);
      // An empty piece without done would say nothing about progress and could keep this loop
      // going forever.
      EXPECT_GT(piece.size(), 0);
      EXPECT_LE(piece.size(), static_cast<qsizetype>(maxBytes));
      body += piece;
    }
  }

  // The result is the server's view of the request, not the response head. That is where to look
  // for header fields that were dropped, joined or rewritten on the way out.
  Json echoOf(std::uint64_t rid) {
    send(rid);
    return Json::parse(readAll(rid).toStdString());
  }

  // Works on a response head and on an echo alike, since both list their fields as pairs. Names
  // are compared without regard to case, the first match wins, and nullopt tells an absent field
  // from an empty one.
  static std::optional<std::string> header(const Json& echo, const std::string& name) {
    for (const Json& pair : echo["headers"])
      if (QByteArray::fromStdString(pair[0]).compare(name.c_str(), Qt::CaseInsensitive) == 0)
        return pair[1].get<std::string>();
    return std::nullopt;
  }

  LoopbackHttpServer server_;  // outlives the table's requests
  testing::RecordingApp app_;
  shell::CommandTable table_;
};

TEST_F(HttpPlugin, AnswersStatusHeadersAndBody) {
  const std::uint64_t rid = start(
      {{"method", "get"},
       {"url", server_.url("/echo?q=1")},
       {"headers", fields({{"X-Custom", "a"}, {"Accept", "text/plain"}, {"x-custom", "b"}})}});
  const Json head = send(rid);
  EXPECT_EQ(head["status"], 200);
  EXPECT_EQ(head["statusText"], "OK");
  EXPECT_EQ(head["url"], server_.url("/echo?q=1"));
  EXPECT_EQ(head["redirected"], false);
  EXPECT_EQ(header(head, "X-Reply"), "one");
  EXPECT_EQ(header(head, "Content-Type"), "application/json");

  const Json echo = Json::parse(readAll(rid).toStdString());
  EXPECT_EQ(echo["method"], "GET") << "standard methods are normalised";
  EXPECT_EQ(echo["target"], "/echo?q=1");
  EXPECT_EQ(header(echo, "X-Custom"), "a, b") << "repeated fields are joined in order";
  EXPECT_EQ(header(echo, "Accept"), "text/plain");
}

TEST_F(HttpPlugin, SendsTheBodyByteExact) {
  // The size and the bytes 0 and 255 set below would expose a body that was cut at a zero byte or
  // treated as text anywhere along the way.
  QByteArray body = patternBytes(0, 70000);
  body[0] = '\0';
  body[1] = '\xff';
  const Json echo =
      echoOf(start({{"method", "PUT"},
                    {"url", server_.url("/echo")},
                    {"headers", fields({{"Content-Type", "application/octet-stream"}})},
                    {"body", base64(body)}}));
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(unbase64(echo["body"]), body);
  EXPECT_EQ(header(echo, "Content-Length"), "70000");
  EXPECT_EQ(header(echo, "Content-Type"), "application/octet-stream");
}

TEST_F(HttpPlugin, NeitherKeepsNorSendsCookies) {
  const Json first = echoOf(start({{"method", "GET"}, {"url", server_.url("/echo")}}));
  EXPECT_EQ(header(first, "Cookie"), std::nullopt);
  // Looks at the response head here, where Set-Cookie belongs; the checks before and after look at
  // the echo for what was sent.
  const Json head = get("/echo");
  EXPECT_EQ(header(head, "Set-Cookie"), "session=secret; Path=/") << "the answer is passed on";

  const Json again = echoOf(start({{"method", "GET"}, {"url", server_.url("/echo")}}));
  EXPECT_EQ(header(again, "Cookie"), std::nullopt) << "the cookie set above is not sent back";

  const Json own = echoOf(start({{"method", "GET"},
                                 {"url", server_.url("/echo")},
                                 {"headers", fields({{"Cookie", "mine=1"}})}}));
  EXPECT_EQ(header(own, "Cookie"), "mine=1") << "a page's own Cookie header goes as given";
}

TEST_F(HttpPlugin, DropsFieldsTheHostOwns) {
  const Json echo = echoOf(start({{"method", "POST"},
                                  {"url", server_.url("/echo")},
                                  {"headers", fields({{"Origin", "app://localhost"},
                                                      {"Content-Length", "999"},
                                                      {"Host", "elsewhere.example"},
                                                      {"Authorization", "Bearer t"}})},
                                  {"body", base64("abc")}}));
  EXPECT_EQ(header(echo, "Origin"), std::nullopt);
  // The body "abc" has three bytes, so the length is computed from it and the 999 supplied by the
  // page is ignored.
  EXPECT_EQ(header(echo, "Content-Length"), "3");
  // Names the server actually contacted, including its port, in place of the page's
  // elsewhere.example.
  EXPECT_EQ(header(echo, "Host"), "127.0.0.1:" + std::to_string(server_.port()));
  EXPECT_EQ(header(echo, "Authorization"), "Bearer t");
}

struct StatusCase {
  int status;
  const char* body;
};

class HttpStatus : public HttpPlugin, public ::testing::WithParamInterface<StatusCase> {};

// Error statuses are responses, not failures; Qt reports them as errors.
TEST_P(HttpStatus, IsAResponseWithItsBody) {
  const std::uint64_t rid = start(
      {{"method", "GET"}, {"url", server_.url("/status/" + std::to_string(GetParam().status))}});
  const Json head = send(rid);
  EXPECT_EQ(head["status"], GetParam().status);
  // The text differs from the standard phrases for these codes, so it must have been taken from
  // the server's status line.
  EXPECT_EQ(head["statusText"], "Custom Reason");
  // For 204 the first read already reports done, which makes the result empty.
  EXPECT_EQ(readAll(rid), QByteArray(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatus,
                         ::testing::Values(StatusCase{204, ""}, StatusCase{400, "status 400"},
                                           StatusCase{401, "status 401"},
                                           StatusCase{404, "status 404"},
                                           StatusCase{503, "status 503"}));

struct RefusalCase {
  const char* url;
  const char* error;
};

class NonHttpUrl : public HttpPlugin, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NonHttpUrl, IsRefusedBeforeAnythingIsSent) {
  Answer answer = call("fetch", {{"method", "GET"}, {"url", GetParam().url}});
  EXPECT_EQ(answer.error(), GetParam().error);
  // Nothing reached the server, so the refusal did not come from a failed transfer.
  EXPECT_TRUE(server_.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Urls, NonHttpUrl,
    ::testing::Values(
        RefusalCase{"file:///etc/passwd", "URL scheme not allowed: file (only http and https)"},
        RefusalCase{"ftp://127.0.0.1/x", "URL scheme not allowed: ftp (only http and https)"},
        RefusalCase{"data:text/plain,hi", "URL scheme not allowed: data (only http and https)"},
        RefusalCase{"javascript:alert(1)",
                    "URL scheme not allowed: javascript (only http and https)"},
        RefusalCase{"app://localhost/index.html",
                    "URL scheme not allowed: app (only http and https)"},
        RefusalCase{"ws://127.0.0.1/", "URL scheme not allowed: ws (only http and https)"},
        RefusalCase{"/echo", "invalid URL: not an absolute URL"},
        RefusalCase{"http://", "invalid URL: no host"},
        RefusalCase{"http://user:pw@127.0.0.1/echo", "URL with credentials not allowed"}));

struct HeaderCase {
  const char* name;
  const char* value;
  const char* error;
};

class UnsafeHeader : public HttpPlugin, public ::testing::WithParamInterface<HeaderCase> {};

// A line break in a field would let page text write its own header lines.
TEST_P(UnsafeHeader, IsRefusedBeforeAnythingIsSent) {
  Answer answer = call("fetch", {{"method", "GET"},
                                 {"url", server_.url("/echo")},
                                 {"headers", fields({{GetParam().name, GetParam().value}})}});
  // A bad value is reported with the name of its header, whereas a bad name is not repeated in the
  // text.
  EXPECT_EQ(answer.error(), GetParam().error);
  EXPECT_TRUE(server_.requests().empty());
}

// A lone carriage return or a lone line feed is refused just like the pair. In the fourth row the
// break sits in the name, so the name check catches it.
INSTANTIATE_TEST_SUITE_P(
    Fields, UnsafeHeader,
    ::testing::Values(HeaderCase{"X-A", "v\r\nX-Injected: 1",
                                 "invalid value for header X-A: line breaks are not allowed"},
                      HeaderCase{"X-A", "v\nX-Injected: 1",
                                 "invalid value for header X-A: line breaks are not allowed"},
                      HeaderCase{"X-A", "v\rw",
                                 "invalid value for header X-A: line breaks are not allowed"},
                      HeaderCase{"X-Injected: 1\r\nX-A", "v", "invalid header name"},
                      HeaderCase{"X A", "v", "invalid header name"},
                      HeaderCase{"", "v", "invalid header name"}));

TEST_F(HttpPlugin, RefusesUnsafeMethodsAndMalformedArguments) {
  const Json url = server_.url("/echo");
  // TRACE is a well-formed method that is refused by choice, while the next one is not a valid
  // method name at all.
  EXPECT_EQ(call("fetch", {{"method", "TRACE"}, {"url", url}}).error(),
            "method not allowed: TRACE");
  EXPECT_EQ(call("fetch", {{"method", "GET /x HTTP/1.1\r\n"}, {"url", url}}).error(),
            "invalid method");
  // The body is valid base64, so the combination with GET is what gets refused.
  EXPECT_EQ(call("fetch", {{"method", "GET"}, {"url", url}, {"body", base64("x")}}).error(),
            "a GET request cannot have a body");
  EXPECT_EQ(call("fetch", {{"method", "POST"}, {"url", url}, {"body", "not base64!"}}).error(),
            "invalid body: not base64");
  // The inner array has one element where a name and a value are expected.
  EXPECT_EQ(
      call("fetch",
           {{"method", "GET"}, {"url", url}, {"headers", Json::array({Json::array({"X-A"})})}})
          .error(),
      "invalid headers: expected [[name, value], ...] of strings");
  EXPECT_EQ(call("fetch", {{"method", "GET"}, {"url", url}, {"redirect", "sometimes"}}).error(),
            "invalid redirect mode: sometimes (follow, error or manual)");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpPlugin, IsRefusedToTheCalendarWindow) {
  // Other tests in this fixture run without installing a policy; here it is needed for the window
  // name to count.
  table_.setAccessPolicy(
      std::make_shared<app_config::Capabilities>(app_config::applicationCapabilities()));
  Answer answer = call("fetch", {{"method", "GET"}, {"url", server_.url("/echo")}}, "calendar");
  EXPECT_FALSE(answer.ok());
  EXPECT_TRUE(server_.requests().empty());
  // The same request from the main window is accepted, so the window was the reason for the
  // refusal above.
  EXPECT_TRUE(call("fetch", {{"method", "GET"}, {"url", server_.url("/echo")}}).ok());
}

TEST_F(HttpPlugin, StreamsALargeBodyByteExactAndThenFreesTheRequest) {
  // This is 3145745 bytes. Read in pieces of at most 100000 it takes 32 reads or more, and the odd
  // 17 bytes keep the end from falling on a round boundary.
  constexpr std::int64_t kSize = 3 * 1024 * 1024 + 17;
  const std::uint64_t rid =
      start({{"method", "GET"}, {"url", server_.url("/bytes/" + std::to_string(kSize))}});
  EXPECT_EQ(header(send(rid), "Content-Length"), std::to_string(kSize));
  EXPECT_EQ(readAll(rid, 100000), patternBytes(0, kSize));
  // Reading to the end has released the id, so another read meets the same error as an id that was
  // never given out.
  EXPECT_EQ(
      call("fetch_read_body", {{"rid", rid}}).error(),
      "unknown request id " + std::to_string(rid) + " (finished, cancelled or never started)");
}

// A page that reads slowly holds the server back: the host does not read
// ahead into memory while nobody asks for the body.
TEST_F(HttpPlugin, HoldsTheServerBackWhileTheBodyIsNotRead) {
  const std::uint64_t rid = start({{"method", "GET"}, {"url", server_.url("/endless")}});
  send(rid);
  // Leaves the server time to send as much as the connection will take while no read is made.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  const std::int64_t taken = server_.streamedBytes();
  // The limit is 32 MiB, or 33554432 bytes. It leaves room for buffers on both sides, yet an
  // unthrottled stream over loopback should pass it in the time slept.
  EXPECT_LT(taken, 32 << 20) << "the server got " << taken << " bytes out";

  QByteArray body;
  // Continues to 4 MiB in reads of at most 1 MiB, so at least four reads are needed.
  while (body.size() < 4 << 20) {
    Answer answer = call("fetch_read_body", {{"rid", rid}, {"maxBytes", 1 << 20}});
    ASSERT_TRUE(answer.ok()) << answer.error();
    body += unbase64(answer.value()["data"]);
  }
  // The expected pattern is made as long as the body received, because the last read may carry it
  // past 4 MiB.
  EXPECT_EQ(body, patternBytes(0, body.size()));
  EXPECT_GT(server_.streamedBytes(), taken) << "reading lets the server go on";
  // The loop stopped without seeing done, so the request is still live and has to be ended
  // explicitly.
  EXPECT_TRUE(call("fetch_cancel_body", {{"rid", rid}}).ok());
}

TEST_F(HttpPlugin, CancelEndsAWaitingSendAndFreesTheRequest) {
  const std::uint64_t rid = start({{"method", "GET"}, {"url", server_.url("/stall")}});
  // fetch_send blocks until there is a head, so it runs on a second thread while this one cancels
  // it.
  auto waiting = std::async(std::launch::async, [&] { return call("fetch_send", {{"rid", rid}}); });
  // Still waiting after 300 ms, which shows that the cancel below meets a blocked call and not a
  // finished one.
  ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_TRUE(call("fetch_cancel", {{"rid", rid}}).ok());
  EXPECT_EQ(waiting.get().error(), "request cancelled");
  EXPECT_FALSE(call("fetch_send", {{"rid", rid}}).ok()) << "the request is gone";
  EXPECT_TRUE(call("fetch_cancel", {{"rid", rid}}).ok()) << "cancelling again is harmless";
  // The connection itself is closed, not left waiting for an answer nobody wants.
  for (int i = 0; i < 200 && server_.openConnections() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The server notices the closing a little later, so the loop above polls up to 200 times at 10
  // ms, about two seconds, before this check.
  EXPECT_EQ(server_.openConnections(), 0);
}

TEST_F(HttpPlugin, TimesOutWaitingForTheHeadAndFreesTheRequest) {
  // The limit is handed to fetch but shows its effect in fetch_send, which gives up on the head
  // after 200 ms.
  const std::uint64_t rid =
      start({{"method", "GET"}, {"url", server_.url("/stall")}, {"timeoutMs", 200}});
  EXPECT_EQ(call("fetch_send", {{"rid", rid}}).error(), "timed out waiting for the response");
  // The timeout has already released the request, so no separate cancel is needed.
  EXPECT_FALSE(call("fetch_read_body", {{"rid", rid}}).ok());
}

TEST_F(HttpPlugin, ReportsTransferFailuresWithoutTheUrl) {
  std::string url;
  {
    // Lives only in this block. The URL outlives it and then points to a port where nothing
    // listens.
    LoopbackHttpServer closed;  // its port is free once it ends
    url = closed.url("/echo?token=secret");
  }
  Answer refused = call("fetch_send", {{"rid", start({{"method", "GET"}, {"url", url}})}});
  // Comparing the whole text also proves that the URL, with the token in its query, is not part of
  // the message.
  EXPECT_EQ(refused.error(), "connection refused (code 1)");

  const std::uint64_t rid = start({{"method", "GET"}, {"url", server_.url("/cut")}});
  send(rid);
  std::string error;
  // Data sent before the break may still arrive as ordinary pieces, so reading goes on until the
  // first error. The bound of 100 reads keeps a missing error from hanging the test.
  for (int reads = 0; reads < 100 && error.empty(); ++reads) {
    Answer answer = call("fetch_read_body", {{"rid", rid}});
    if (!answer.ok())
      error = answer.error();
    else
      ASSERT_FALSE(answer.value()["done"].get<bool>()) << "a cut body is no end";
  }
  EXPECT_EQ(error, "response body interrupted: connection closed by the server (code 2)");
}

// Lets a complete URL travel as the value of another URL's query: its own question marks, slashes
// and ampersands must not be taken for parts of the outer one.
std::string encoded(const std::string& url) {
  return QUrl::toPercentEncoding(QString::fromStdString(url)).toStdString();
}

TEST_F(HttpPlugin, FollowsRedirectsAsBrowsersDo) {
  // The 303 turns the POST into a GET without body or Content-Type. The escaped %3F belongs to the
  // target, so the final address is /echo?after.
  const std::uint64_t rid = start({{"method", "POST"},
                                   {"url", server_.url("/redirect/303?to=/echo%3Fafter")},
                                   {"headers", fields({{"Content-Type", "text/plain"}})},
                                   {"body", base64("form")}});
  const Json head = send(rid);
  EXPECT_EQ(head["url"], server_.url("/echo?after"));
  EXPECT_EQ(head["redirected"], true);
  const Json echo = Json::parse(readAll(rid).toStdString());
  EXPECT_EQ(echo["method"], "GET");
  EXPECT_EQ(echo["body"], "");
  EXPECT_EQ(header(echo, "Content-Type"), std::nullopt);

  // A 307, unlike the 303 above, repeats the request with its method and body unchanged.
  const Json kept = echoOf(start({{"method", "PUT"},
                                  {"url", server_.url("/redirect/307?to=/echo")},
                                  {"body", base64("same")}}));
  EXPECT_EQ(kept["method"], "PUT");
  EXPECT_EQ(unbase64(kept["body"]), "same");
}

// Credentials the page gave one origin are not handed to another.
TEST_F(HttpPlugin, DropsCredentialsOnACrossOriginRedirect) {
  const std::string otherOrigin = "http://localhost:" + std::to_string(server_.port()) + "/echo";
  const Json headers = fields({{"Authorization", "Bearer t"}, {"X-Other", "kept"}});
  const Json sameOrigin = echoOf(start(
      {{"method", "GET"}, {"url", server_.url("/redirect/302?to=/echo")}, {"headers", headers}}));
  // Proves that the field survives a redirect as such; its absence below is then due to the change
  // of origin.
  EXPECT_EQ(header(sameOrigin, "Authorization"), "Bearer t");
  const Json crossOrigin =
      echoOf(start({{"method", "GET"},
                    {"url", server_.url("/redirect/302?to=" + encoded(otherOrigin))},
                    {"headers", headers}}));
  EXPECT_EQ(header(crossOrigin, "Authorization"), std::nullopt);
  EXPECT_EQ(header(crossOrigin, "X-Other"), "kept");
}

struct RedirectCase {
  const char* mode;
  const char* to;
  const char* error;  // empty: the 302 itself is the answer
};

// Covers redirects that are not followed, either because the target's scheme is refused or because
// of the mode chosen by the page.
class RedirectRefusal : public HttpPlugin, public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(RedirectRefusal, StopsAtTheRedirect) {
  const std::uint64_t rid =
      start({{"method", "GET"},
             {"url", server_.url(std::string("/redirect/302?to=") + encoded(GetParam().to))},
             {"redirect", GetParam().mode}});
  // The refusal shows up here and not in fetch, since the redirect is known only once the server
  // has answered.
  Answer answer = call("fetch_send", {{"rid", rid}});
  if (*GetParam().error) {
    EXPECT_EQ(answer.error(), GetParam().error);
  } else {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value()["status"], 302);
    // The Location value reaches the page as the server sent it, still relative.
    EXPECT_EQ(header(answer.value(), "Location"), GetParam().to);
  }
  EXPECT_EQ(server_.requests().size(), 1u) << "the redirect target is never asked";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RedirectRefusal,
    ::testing::Values(
        RedirectCase{"follow", "file:///etc/passwd",
                     "redirect refused: URL scheme not allowed: file (only http and https)"},
        RedirectCase{"follow", "ftp://127.0.0.1/x",
                     "redirect refused: URL scheme not allowed: ftp (only http and https)"},
        RedirectCase{"error", "/echo", "redirect refused: the request's redirect mode is error"},
        RedirectCase{"manual", "/echo", ""}));

TEST_F(HttpPlugin, GivesUpAfterTwentyRedirects) {
  Answer answer =
      call("fetch_send", {{"rid", start({{"method", "GET"}, {"url", server_.url("/loop")}})}});
  EXPECT_EQ(answer.error(), "too many redirects");
  // The original request plus 20 followed redirects make 21; the redirect in the last answer is
  // the one that is not followed.
  EXPECT_EQ(server_.requests().size(), 21u);
}

struct HopCase {
  const char* from;
  const char* to;
  bool allowed;
};

class RedirectHop : public ::testing::TestWithParam<HopCase> {};

// Checked without a TLS server: the rule alone decides.
TEST_P(RedirectHop, IsFollowedOnlyToHttpAndNeverFromHttpsToHttp) {
  // The result holds a reason when the step is refused and is empty when it may be taken, hence
  // the negation below.
  const auto refusal = http::redirectRefusal(QUrl(GetParam().from), QUrl(GetParam().to));
  EXPECT_EQ(!refusal.has_value(), GetParam().allowed) << refusal.value_or("");
}

// Changing host is fine, and so is going from http to https. Going from https to http is refused
// even on the same host, as are targets of another scheme.
INSTANTIATE_TEST_SUITE_P(
    Hops, RedirectHop,
    ::testing::Values(HopCase{"https://a.example/", "https://b.example/", true},
                      HopCase{"http://a.example/", "https://a.example/", true},
                      HopCase{"http://a.example/", "http://b.example/", true},
                      HopCase{"https://a.example/", "http://a.example/", false},
                      HopCase{"https://a.example/", "ftp://a.example/", false},
                      HopCase{"http://a.example/", "data:text/plain,x", false}));

TEST(HttpRequests, FreesAResponseNobodyAsksAbout) {
  testing::ensureCoreApplication();
  LoopbackHttpServer server;
  // The argument is the idle time after which a request is dropped, kept short so the test can
  // wait it out.
  http::HttpRequests requests(std::chrono::milliseconds(150));
  http::RequestInput input{"GET", server.url("/bytes/100"), {}, {}, {}, {}};
  // Dereferencing spec needs an input that passes the check, so the method and URL above have to
  // be valid.
  const std::uint64_t rid = requests.start(*http::checkRequest(input).spec);
  ASSERT_TRUE(requests.head(rid).value);
  // With the head delivered and the body unread, the request still counts as live.
  EXPECT_EQ(requests.liveCount(), 1u);
  // More than three times the idle limit of 150 ms, which leaves slack for a busy machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(requests.liveCount(), 0u);
  // The read fails without a value because the id went away with the request.
  EXPECT_FALSE(requests.read(rid, 10).value);
}

TEST(HttpRequests, KeepsAResponseWhileAReadWaits) {
  testing::ensureCoreApplication();
  LoopbackHttpServer server;
  http::HttpRequests requests(std::chrono::milliseconds(150));
  http::RequestInput input{"GET", server.url("/stall"), {}, {}, {}, {}};
  const std::uint64_t rid = requests.start(*http::checkRequest(input).spec);
  // Runs on its own thread, because head() does not return while the server stays silent.
  auto waiting = std::async(std::launch::async, [&] { return requests.head(rid); });
  // Well past the idle limit again, but this time a caller is blocked on the request throughout.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(requests.liveCount(), 1u) << "a waiting call is not idleness";
  // Ends the wait; without it the get() below would keep blocking on a server that does not
  // answer.
  requests.cancel(rid);
  EXPECT_EQ(waiting.get().error, "request cancelled");
  EXPECT_EQ(requests.liveCount(), 0u);
}

}  // namespace
}  // namespace corvanta
