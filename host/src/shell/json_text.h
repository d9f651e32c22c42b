#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace corvanta::shell {

// JSON text in and out of the host at memory speed. The library's own reader
// and writer handle a string one character at a time (about 40 MB/s here),
// which made a megabyte of message text cost tens of milliseconds on each
// side of the bridge. These give exactly the library's results: the same
// values and number types, the last of a repeated key, the same text out.

// The value of `text`, or a discarded value when it is not one JSON value,
// as nlohmann::json::parse(text, nullptr, false) reads it.
nlohmann::json readJsonText(std::string_view text);

// Compact JSON of `value`, as value.dump(-1, ' ', false, replace) writes it:
// text that is not valid UTF-8 has its bad bytes replaced.
std::string writeJsonText(const nlohmann::json& value);

}  // namespace corvanta::shell
