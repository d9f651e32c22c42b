/*
 * Drives the captcha window against a local HTTPS site and checks what reaches the app: a token
 * event, a cancel event or nothing. VerificationSite writes pages that post messages or navigate
 * away, and other_ plays a second origin that tries to forge a token. Typically a test opens a
 * page through the command, runs the event loop until an event, request or log line shows up, then
 * settles so that a late or repeated event would be seen. SetUp registers the commands with the
 * site's origin, known only once its server has printed a port.
 */
#include "oauth_popup/captcha_commands.h"
#include "oauth_popup/popup_fixture.h"
#include "sse/scripted_http_server.h"

#include <QProcess>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

namespace corvanta {
namespace {

using namespace std::chrono_literals;
using shell::Json;
using testing::PopupEnvironment;
using testing::ScriptedHttpServer;

std::string page(const std::string& html) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(html.size()) + "\r\n\r\n" + html;
}

// Pages of a fake verification site, served over HTTPS with the test authority.
class VerificationSite {
 public:
  VerificationSite(const std::string& crossOriginFrame, const std::string& elsewhere) {
    const std::filesystem::path root = folder_.path();
    testing::writeFile(root / "solve.html",
                       "<script>window.postMessage({type: 'pm_captcha', token: 'a+b/c=='}, '*');"
                       "</script>");
    // None of these may count as a solved captcha: the first has an empty token, the second a
    // number, the third another type with its token nested in payload, the fourth is a plain
    // string, and the frame posts a well-formed message from another origin.
    testing::writeFile(
        root / "noise.html",
        "<script>"
        "window.postMessage({type: 'pm_captcha', token: ''}, '*');"
        "window.postMessage({type: 'pm_captcha', token: 5}, '*');"
        "window.postMessage({type: 'HUMAN_VERIFICATION_SUCCESS', payload: {token: 'x'}}, '*');"
        "window.postMessage('pm_captcha', '*');"
        "</script><iframe src='" +
            crossOriginFrame + "'></iframe>");
    // Leads the window to the other site, whose /forge page then goes to the sentinel address, so
    // the forged token comes from outside the verification origin.
    testing::writeFile(root / "leave.html",
                       "<script>location.href = '" + elsewhere + "';</script>");
    testing::writeFile(
        root / "verification.html",
        "<script>window.postMessage({type: 'pm_human_verification', token: 'v-1'}, '*');"
        "</script>");
    const std::filesystem::path authority = PopupEnvironment::authorityDir();
    server_.setProgram("python3");
    server_.setArguments({QString(CORVANTA_SOURCE_DIR) + "/tests/servers/https-folder.py",
                          QString::fromStdString(root.string()),
                          QString::fromStdString((authority / "server.pem").string()),
                          QString::fromStdString((authority / "server.key").string())});
    server_.start();
    // The first line the server prints is its port. origin() is built from it, so the constructor
    // has to wait for that line.
    server_.waitForReadyRead(10'000);
    port_ = server_.readLine().trimmed().toStdString();
  }
  ~VerificationSite() {
    // Stops and reaps the server while its folder still exists: members are destroyed after this
    // body, and folder_ last.
    server_.kill();
    server_.waitForFinished();
  }
  std::string origin() const { return "https://localhost:" + port_; }

 private:
  testing::TempDir folder_;
  QProcess server_;
  std::string port_;
};

class CaptchaWindow : public testing::PopupTest {
 protected:
  void SetUp() override {
    addCaptchaCommands(table_, QUrl(QString::fromStdString(site_.origin())));
  }
  shell::Answer open(const std::string& verifyUrl) {
    return call("proton_open_captcha", {{"verifyUrl", verifyUrl}});
  }
  QWidget* captcha() const { return windowTitled("Proton verification"); }

  // Another site: a frame that posts a solved message to its parent, and a
  // page that goes to the sentinel address itself.
  ScriptedHttpServer other_{
      {{"/frame",
        {{{page("<script>parent.postMessage({type: 'pm_captcha', token: 'forged'}, "
                "'*');</script>")}}}},
       {"/forge",
        {{{page("<script>location.href = 'corvanta://captcha-token?token=forged';</script>")}}}}}};
  // Must stay below other_, because members are built in declaration order and this initializer
  // needs the other server's addresses.
  VerificationSite site_{other_.url("/frame"), other_.url("/forge")};
};

TEST_F(CaptchaWindow, ASolvedCaptchaGivesItsTokenOnceAndClosesTheWindow) {
  ASSERT_TRUE(open(site_.origin() + "/solve.html?token=verif-secret&methods=captcha").ok());
  auto* view = qobject_cast<QWebEngineView*>(captcha());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->size(), QSize(420, 600));
  EXPECT_EQ(view->minimumSize(), QSize(360, 520));
  EXPECT_TRUE(view->page()->profile()->isOffTheRecord());
  EXPECT_EQ(view->page()->webChannel(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return count("proton-captcha-result") > 0; }));
  EXPECT_TRUE(waitUntil([&] { return captcha() == nullptr; }));
  // Gives a second result or a stray cancel time to appear; the one-element list below then proves
  // the token came once.
  settle();
  // Encoded by the relay as a URI component, so "+" and "/" survive.
  EXPECT_EQ(payloads("proton-captcha-result"), (std::vector<Json>{Json{{"token", "a+b/c=="}}}));
  EXPECT_EQ(count("proton-captcha-cancelled"), 0);
  const std::string log = runtimeLog();
  EXPECT_NE(log.find("[native:oauth-popup] captcha: opening scheme=https host=localhost "
                     "path=/solve.html has_query=true"),
            std::string::npos)
      << log;
  // The log may tell the token's length, 7 for a+b/c==, but neither the token nor the query
  // secret.
  EXPECT_NE(log.find("captcha: token captured (len=7)"), std::string::npos) << log;
  EXPECT_EQ(log.find("verif-secret"), std::string::npos) << log;
  EXPECT_EQ(log.find("a+b/c=="), std::string::npos) << log;
}

TEST_F(CaptchaWindow, TheHumanVerificationKindIsRelayedToo) {
  ASSERT_TRUE(open(site_.origin() + "/verification.html").ok());
  ASSERT_TRUE(waitUntil([&] { return count("proton-captcha-result") > 0; }));
  EXPECT_EQ(payloads("proton-captcha-result"), (std::vector<Json>{Json{{"token", "v-1"}}}));
}

TEST_F(CaptchaWindow, OtherMessagesAndOtherOriginsChangeNothingUntilTheUserCloses) {
  ASSERT_TRUE(open(site_.origin() + "/noise.html").ok());
  // Wait for the frame's request first, or the quiet period could pass before the forged message
  // was ever posted.
  ASSERT_TRUE(waitUntil([&] {
    for (const std::string& request : other_.requests())
      if (request.rfind("GET /frame ", 0) == 0) return true;
    return false;
  }));
  settle(1500ms);
  EXPECT_EQ(count("proton-captcha-result"), 0);
  ASSERT_NE(captcha(), nullptr);
  captcha()->close();
  settle();
  EXPECT_EQ(count("proton-captcha-cancelled"), 1);
}

TEST_F(CaptchaWindow, ASentinelAddressFromAnotherSiteIsIgnored) {
  ASSERT_TRUE(open(site_.origin() + "/leave.html").ok());
  ASSERT_TRUE(waitUntil([&] {
    return runtimeLog().find("captcha: token address from outside " + site_.origin() +
                             " ignored") != std::string::npos;
  }));
  settle();
  EXPECT_EQ(count("proton-captcha-result"), 0);
  EXPECT_NE(captcha(), nullptr);
}

TEST_F(CaptchaWindow, OnlyHttpsPagesOfTheVerificationOriginOpen) {
  // Takes what follows the last colon, so an origin ending in :8443 gives 8443.
  const std::string port = site_.origin().substr(site_.origin().rfind(':') + 1);
  // The first three entries each break one part of the origin: scheme, host, port. The last two
  // are the sentinel address itself and text that is no address.
  for (const std::string& url : std::vector<std::string>{
           "http://localhost:" + port + "/solve.html", "https://localhost.evil.example/solve.html",
           "https://localhost:1/solve.html", std::string("corvanta://captcha-token?token=x"),
           std::string("not an address")}) {
    shell::Answer answer = open(url);
    ASSERT_FALSE(answer.ok()) << url;
    EXPECT_EQ(answer.error().rfind("invalid verify_url: ", 0), 0u) << answer.error();
    EXPECT_EQ(captcha(), nullptr) << url;
  }
}

TEST_F(CaptchaWindow, ASecondOpenReplacesTheLeftoverWindowAndCancelsIt) {
  ASSERT_TRUE(open(site_.origin() + "/noise.html").ok());
  ASSERT_TRUE(open(site_.origin() + "/noise.html").ok());
  settle();
  // The one cancel belongs to the first window; the noise page yields no token, so the second
  // stays open.
  EXPECT_EQ(count("proton-captcha-cancelled"), 1);
  EXPECT_NE(captcha(), nullptr);
}

}  // namespace
}  // namespace corvanta
