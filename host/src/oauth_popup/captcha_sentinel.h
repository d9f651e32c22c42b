#pragma once

#include <QString>

#include <optional>
#include <string>

namespace corvanta::oauth {

// The address the captcha window's relay navigates to with the solved token.
inline constexpr const char* kCaptchaSentinelPrefix = "corvanta://captcha-token";

// The token a navigation target carries: none when the target is not the
// sentinel address; the decoded value of its first "token" pair (form
// encoding: "+" is a space), or empty text when there is no such pair.
std::optional<std::string> captchaTokenFrom(const QString& target);

}  // namespace corvanta::oauth
