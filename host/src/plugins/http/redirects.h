#pragma once

#include "request_spec.h"

#include <optional>
#include <string>

namespace corvanta::http {

// Redirects are followed by the host itself (never by Qt), so each hop passes
// the same URL gate as the first request.
constexpr int kMaxRedirects = 20;

bool isRedirectStatus(int status);

// Why the hop from `from` to `to` is not followed, or nothing when it may be.
std::optional<std::string> redirectRefusal(const QUrl& from, const QUrl& to);

// The request that follows a redirect with `status` to `to` (RFC 9110 15.4,
// as browsers do it): 303, and 301/302 after a POST, become a GET without a
// body; credentials and cookies set by the page stay with their origin.
RequestSpec redirectedRequest(const RequestSpec& previous, int status, const QUrl& to);

}  // namespace corvanta::http
