#pragma once

#include "json_text.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace corvanta::shell {

using Json = nlohmann::json;

// What a command gives back to the page: a JSON value (null for none) or one
// error text. Bodies return it; nothing is thrown across the bridge.
class Answer {
 public:
  static Answer success(Json value = nullptr) { return Answer(true, std::move(value), {}); }
  static Answer failure(std::string message) { return Answer(false, nullptr, std::move(message)); }

  bool ok() const { return ok_; }
  const Json& value() const { return value_; }
  const std::string& error() const { return error_; }

 private:
  Answer(bool ok, Json value, std::string error)
      : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}

  bool ok_;
  Json value_;
  std::string error_;
};

// Serialises JSON for the page. Text that is not valid UTF-8 is replaced
// rather than aborting the answer.
inline std::string toWireText(const Json& value) { return writeJsonText(value); }

}  // namespace corvanta::shell
