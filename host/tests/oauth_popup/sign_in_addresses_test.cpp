/*
 * Checks three helpers that work on addresses: matching an address against a redirect prefix,
 * summarising an address as text without its query, and reading a captcha token from a
 * custom-scheme address. Matching and token reading run as tables in which each row becomes a test
 * of its own and prints its address on failure. The summaries are compared as whole strings, so an
 * extra part in the text fails the test.
 */
#include "oauth_popup/address_summary.h"
#include "oauth_popup/captcha_sentinel.h"
#include "oauth_popup/redirect_match.h"

#include <gtest/gtest.h>

namespace corvanta::oauth {
namespace {

struct MatchCase {
  const char* target;
  const char* prefix;
  bool matches;
};

class RedirectMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RedirectMatch, ComparesSchemeHostAndPathOnly) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(redirectMatches(c.target, c.prefix), c.matches) << c.target << " vs " << c.prefix;
}

// The prefix has to end at a path boundary: /auth/callback/more matches /auth/callback while
// /auth/callbackmore does not. Port 8443, the query and the fragment play no part, but http and
// https differ. The unparsable prefix and the target without a scheme give false, the latter
// although its text begins with the prefix.
INSTANTIATE_TEST_SUITE_P(
    SignInAddresses, RedirectMatch,
    ::testing::Values(
        MatchCase{"urn:ietf:wg:oauth:2.0:oob?code=abc&state=s", "urn:ietf:wg:oauth:2.0:oob", true},
        MatchCase{"urn:ietf:wg:oauth:2.0:oobx?code=abc", "urn:ietf:wg:oauth:2.0:oob", false},
        MatchCase{"com.corvanta://auth/callback?code=1", "com.corvanta://auth/callback", true},
        MatchCase{"com.corvanta://auth/callback/more?x=1", "com.corvanta://auth/callback", true},
        MatchCase{"com.corvanta://auth/callbackmore", "com.corvanta://auth/callback", false},
        MatchCase{"com.corvanta://other/callback", "com.corvanta://auth/callback", false},
        MatchCase{"corvanta://auth/callback", "com.corvanta://auth/callback", false},
        MatchCase{"https://outlook.live.com:8443/mail/oauthRedirect.html?code=1#state",
                  "https://outlook.live.com/mail/oauthRedirect.html", true},
        MatchCase{"http://outlook.live.com/mail/oauthRedirect.html",
                  "https://outlook.live.com/mail/oauthRedirect.html", false},
        MatchCase{"https://login.example/mail/oauthRedirect.html",
                  "https://outlook.live.com/mail/oauthRedirect.html", false},
        MatchCase{"https://outlook.live.com/mail/oauthRedirect.html", "not a url", false},
        MatchCase{"/relative/path", "/relative", false}));

TEST(SignInAddresses, TheSummaryNeverCarriesTheQuery) {
  EXPECT_EQ(addressSummary(QUrl("https://login.example/authorize?code=secret&state=s")),
            "scheme=https host=login.example path=/authorize has_query=true");
  // A urn has no authority, so the host shows as a dash.
  EXPECT_EQ(addressSummary(QUrl("urn:ietf:wg:oauth:2.0:oob?code=secret")),
            "scheme=urn host=- path=ietf:wg:oauth:2.0:oob has_query=true");
  EXPECT_EQ(addressSummary(QUrl("about:blank")), "scheme=about host=- path=blank has_query=false");
}

struct TokenCase {
  const char* target;
  // An address other than the sentinel gives nullopt, while the sentinel without a token gives an
  // empty string.
  std::optional<std::string> token;
};

class CaptchaToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(CaptchaToken, IsReadFromTheSentinelAddressOnly) {
  EXPECT_EQ(captchaTokenFrom(GetParam().target), GetParam().token) << GetParam().target;
}

// Values are decoded as form data: %2B becomes a plus sign but a bare plus becomes a space. With
// two token fields the first one wins.
INSTANTIATE_TEST_SUITE_P(
    SignInAddresses, CaptchaToken,
    ::testing::Values(TokenCase{"corvanta://captcha-token?token=abc", "abc"},
                      TokenCase{"corvanta://captcha-token?token=a%2Bb%2Fc%3D%3D", "a+b/c=="},
                      TokenCase{"corvanta://captcha-token?token=a+b", "a b"},
                      TokenCase{"corvanta://captcha-token?x=1&token=second&token=third", "second"},
                      TokenCase{"corvanta://captcha-token?other=1", ""},
                      TokenCase{"corvanta://captcha-token", ""},
                      TokenCase{"corvanta://captcha-toke", std::nullopt},
                      TokenCase{"https://verify.example/?token=abc", std::nullopt},
                      TokenCase{"corvanta://oauth-complete?token=abc", std::nullopt}));

}  // namespace
}  // namespace corvanta::oauth
