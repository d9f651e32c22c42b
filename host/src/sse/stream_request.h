#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta::sse {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The request headers of a stream, in the order they are set: Accept,
// Cache-Control, the bearer (when `authToken` is not empty), then the extra
// headers, each replacing a header of the same name set before. Extra headers
// that cannot be sent are skipped with a line on standard error. A bearer
// that cannot be sent gives the command's error text instead.
struct StreamHeaders {
  HeaderList headers;
  std::optional<std::string> error;
};

StreamHeaders buildStreamHeaders(const std::string& authToken,
                                 const std::map<std::string, std::string>& extraHeaders);

// An HTTP header name: one or more token characters (RFC 9110).
bool isValidHeaderName(const std::string& name);
// No byte below 0x20 other than tab, and no 0x7F.
bool isSendableHeaderValue(const std::string& value);

}  // namespace corvanta::sse
