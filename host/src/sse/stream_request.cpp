/*
 * Turns a bearer token and the caller's own headers into the header list of an event-stream
 * request. Defaults go in first, then the token, then each extra header that passes both checks.
 * An unsendable token ends the build, while an unsendable extra header costs only itself.
 */
#include "stream_request.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>

namespace corvanta::sse {

namespace {

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Removes each header of that name, whatever its case, and appends the new one: an extra `accept`
// drops the default `Accept` and is listed last.
void setHeader(HeaderList& headers, const std::string& name, const std::string& value) {
  auto same = [&](const auto& header) { return sameName(header.first, name); };
  headers.erase(std::remove_if(headers.begin(), headers.end(), same), headers.end());
  headers.emplace_back(name, value);
}

}  // namespace

bool isValidHeaderName(const std::string& name) {
  static constexpr const char* kTokenPunctuation = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (std::isalnum(byte) || std::strchr(kTokenPunctuation, c) != nullptr);
  });
}

bool isSendableHeaderValue(const std::string& value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // CR and LF lie below 0x20, so a value cannot begin another header line; bytes from 0x80 up
    // pass.
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

StreamHeaders buildStreamHeaders(const std::string& authToken,
                                 const std::map<std::string, std::string>& extraHeaders) {
  StreamHeaders result;
  result.headers = {{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
  if (!authToken.empty()) {
    if (!isSendableHeaderValue(authToken)) {
      // The default headers stay in the result, so a caller must look at `error` before using
      // `headers`.
      result.error = "invalid auth token bytes: failed to parse header value";
      return result;
    }
    result.headers.emplace_back("Authorization", "Bearer " + authToken);
  }
  // Map keys differ by case but replacement ignores it: of `X-A` and `x-a`, the map yields `X-A`
  // first, so `x-a` is the one kept.
  for (const auto& [name, value] : extraHeaders) {
    if (!isValidHeaderName(name)) {
      std::cerr << "[sse] skipping invalid header name: " << name << '\n';
      continue;
    }
    if (!isSendableHeaderValue(value)) {
      std::cerr << "[sse] skipping invalid header value for " << name << '\n';
      continue;
    }
    setHeader(result.headers, name, value);
  }
  return result;
}

}  // namespace corvanta::sse
