/*
 * Tests the sign-in window against a local server whose routes play an authorisation server. A
 * test opens a route with a redirect prefix, then runs the event loop until the popup reports an
 * address, the server sees a request or the log gains a line. A match is reported as
 * oauth-callback-result and closes the window; a window closed without a match is reported as
 * oauth-popup-cancelled. To show that an event came once or not at all, tests settle first and
 * count afterwards.
 */
#include "oauth_popup/oauth_popup_commands.h"
#include "oauth_popup/popup_fixture.h"
#include "sse/scripted_http_server.h"

#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using shell::Json;
using testing::ScriptedHttpServer;

// The empty body is declared with Content-Length 0, so the browser does not wait for more after
// the headers.
std::string redirectTo(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
}
std::string page(const std::string& html) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(html.size()) + "\r\n\r\n" + html;
}

// A fake authorisation server: each route ends the sign-in one way.
ScriptedHttpServer::Script once(std::string bytes) { return {{{std::move(bytes)}}}; }

class OAuthPopup : public testing::PopupTest {
 protected:
  void SetUp() override { addOAuthPopupCommands(table_); }

  shell::Answer open(const std::string& authUrl, const std::string& prefix) {
    return call("oauth_open_in_webview", {{"authUrl", authUrl}, {"redirectPrefix", prefix}});
  }
  QWidget* popup() const { return windowTitled("Sign in"); }

  // Locations that start with a slash are resolved against this server, so /callback/done becomes
  // the address of /callback plus /done. /authorize-script reaches its redirect from page script
  // instead of a 302.
  ScriptedHttpServer server_{{
      {"/authorize-oob", once(redirectTo("urn:ietf:wg:oauth:2.0:oob?code=c0de1&state=st1"))},
      {"/authorize-app", once(redirectTo("com.corvanta://auth/callback?code=c0de2&state=st2"))},
      {"/authorize-web", once(redirectTo("/callback/done?code=c0de3&state=st3"))},
      {"/authorize-script",
       once(page("<script>location.href='urn:ietf:wg:oauth:2.0:oob?code=c0de4'</script>"))},
      {"/authorize-elsewhere", once(redirectTo("/callbackish"))},
      {"/authorize-desktop", once(redirectTo("mailto:someone@example.com"))},
      {"/callbackish", once(page("<p>not the redirect</p>"))},
      {"/login", once(page("<p>sign in here</p>"))},
  }};
};

TEST_F(OAuthPopup, EachKindOfRedirectIsReportedOnceAndNeverLoaded) {
  const std::string web = server_.url("/callback");
  struct Case {
    std::string route, prefix, url;
  } cases[] = {
      {"/authorize-oob", "urn:ietf:wg:oauth:2.0:oob",
       "urn:ietf:wg:oauth:2.0:oob?code=c0de1&state=st1"},
      {"/authorize-app", "com.corvanta://auth/callback",
       "com.corvanta://auth/callback?code=c0de2&state=st2"},
      {"/authorize-web", web, web + "/done?code=c0de3&state=st3"},
      {"/authorize-script", "urn:ietf:wg:oauth:2.0:oob", "urn:ietf:wg:oauth:2.0:oob?code=c0de4"},
  };
  for (const Case& c : cases) {
    // Counts are per route; without this the previous route's result would satisfy the wait at
    // once.
    app_.events.clear();
    ASSERT_TRUE(open(server_.url(c.route), c.prefix).ok()) << c.route;
    ASSERT_TRUE(waitUntil([&] { return count("oauth-callback-result") > 0; })) << c.route;
    // The window must close by itself, and the settling that follows gives a wrong cancel event
    // time to appear.
    EXPECT_TRUE(waitUntil([&] { return popup() == nullptr; })) << c.route;
    settle();
    EXPECT_EQ(payloads("oauth-callback-result"), (std::vector<Json>{Json{{"url", c.url}}}))
        << c.route;
    EXPECT_EQ(count("oauth-popup-cancelled"), 0) << c.route;
  }
  // The server would have recorded /callback/done if the window had followed the redirect, so its
  // absence shows that the match is made before loading. Only the web route can show this, as the
  // other redirects do not point at this server.
  for (const std::string& request : server_.requests())
    EXPECT_EQ(request.find("/callback/done"), std::string::npos) << "the redirect was loaded";
  const std::string log = runtimeLog();
  // A urn has no host, which the log writes as a dash, and the query is reported only as present.
  EXPECT_NE(log.find("[native:oauth-popup] redirect matched: scheme=urn host=- "
                     "path=ietf:wg:oauth:2.0:oob has_query=true"),
            std::string::npos)
      << log;
  // Codes and states never reach the log.
  EXPECT_EQ(log.find("c0de"), std::string::npos) << log;
  EXPECT_EQ(log.find("st1"), std::string::npos) << log;
}

TEST_F(OAuthPopup, OtherPagesLoadAndClosingByHandCancelsOnce) {
  // /callbackish begins with the text /callback but goes on within the same path segment, so it
  // must not match, unlike /callback/done.
  ASSERT_TRUE(open(server_.url("/authorize-elsewhere"), server_.url("/callback")).ok());
  ASSERT_TRUE(waitUntil([&] {
    for (const std::string& request : server_.requests())
      if (request.rfind("GET /callbackish ", 0) == 0) return true;
    return false;
  }));
  ASSERT_NE(popup(), nullptr);
  popup()->close();
  settle();
  EXPECT_EQ(count("oauth-popup-cancelled"), 1);
  EXPECT_EQ(count("oauth-callback-result"), 0);
  EXPECT_NE(runtimeLog().find("[native:oauth-popup] user close detected"), std::string::npos);
}

TEST_F(OAuthPopup, AnAddressForAnotherProgramIsRefusedNotHandedOn) {
  // A mailto address is neither the expected prefix nor a web address, so the window has to refuse
  // it; the log line is the sign to wait for.
  ASSERT_TRUE(open(server_.url("/authorize-desktop"), "urn:ietf:wg:oauth:2.0:oob").ok());
  ASSERT_TRUE(waitUntil([&] {
    return runtimeLog().find("navigation refused, not a web address: scheme=mailto") !=
           std::string::npos;
  }));
  EXPECT_EQ(count("oauth-callback-result"), 0);
}

TEST_F(OAuthPopup, TheWindowHasNoBridgeAndAProfileOfItsOwn) {
  ASSERT_TRUE(open(server_.url("/login"), "urn:ietf:wg:oauth:2.0:oob").ok());
  auto* view = qobject_cast<QWebEngineView*>(popup());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), QSize(600, 720));
  EXPECT_EQ(view->minimumSize(), QSize(420, 600));
  EXPECT_TRUE(view->page()->profile()->isOffTheRecord());
  EXPECT_NE(view->page()->profile(), QWebEngineProfile::defaultProfile());
  EXPECT_EQ(view->page()->webChannel(), nullptr);
  // Stays empty until the script's answer arrives, since runJavaScript returns before its callback
  // runs.
  std::optional<QString> bridge;
  // Wait for the page itself; asked earlier, the script could run in the document before it.
  ASSERT_TRUE(waitUntil([&] { return view->url().path() == "/login"; }));
  ASSERT_TRUE(waitUntil([&] {
    // typeof gives "undefined" for a name that does not exist instead of throwing, so two absent
    // bridges read undefined/undefined.
    view->page()->runJavaScript("typeof qt + '/' + typeof corvantaHost",
                                [&](const QVariant& result) { bridge = result.toString(); });
    settle(100ms);
    return bridge.has_value();
  }));
  EXPECT_EQ(*bridge, "undefined/undefined");
}

TEST_F(OAuthPopup, ASecondOpenReplacesTheFirstAndCancelsIt) {
  ASSERT_TRUE(open(server_.url("/login"), "urn:ietf:wg:oauth:2.0:oob").ok());
  // Kept only to compare pointers later; the second open closes this window, so it must not be
  // dereferenced afterwards.
  QWidget* first = popup();
  ASSERT_TRUE(open(server_.url("/login"), "urn:ietf:wg:oauth:2.0:oob").ok());
  settle();
  EXPECT_EQ(count("oauth-popup-cancelled"), 1);
  ASSERT_NE(popup(), nullptr);
  EXPECT_NE(popup(), first);
  EXPECT_NE(runtimeLog().find("closing leftover popup before reopening"), std::string::npos);
}

TEST_F(OAuthPopup, CloseCommandClosesTheOpenPopupOrSaysThereIsNone) {
  // Closing with nothing open still succeeds and only leaves a log line.
  EXPECT_TRUE(testing::callCommand(table_, app_, "oauth_close_popup", "{}").ok());
  EXPECT_NE(runtimeLog().find("close requested but no popup is open"), std::string::npos);
  ASSERT_TRUE(open(server_.url("/login"), "urn:ietf:wg:oauth:2.0:oob").ok());
  shell::Answer closed = testing::callCommand(table_, app_, "oauth_close_popup", "{}");
  EXPECT_TRUE(closed.ok());
  EXPECT_TRUE(closed.value().is_null());
  settle();
  EXPECT_EQ(popup(), nullptr);
  // Closing by command ends the sign-in without a redirect, so it is reported like a close by
  // hand.
  EXPECT_EQ(count("oauth-popup-cancelled"), 1);
}

TEST_F(OAuthPopup, AnAddressThatDoesNotParseOpensNothing) {
  shell::Answer answer = open("not an address", "urn:ietf:wg:oauth:2.0:oob");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("invalid auth_url: ", 0), 0u) << answer.error();
  EXPECT_EQ(popup(), nullptr);
}

}  // namespace
}  // namespace corvanta
