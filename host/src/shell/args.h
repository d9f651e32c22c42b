#pragma once

#include "answer.h"
#include "channel.h"

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace corvanta::shell {

// Argument kinds of the command table beside plain text, booleans and numbers.
using Bytes = std::vector<std::uint8_t>;
using JsonList = std::vector<Json>;
using TextMap = std::map<std::string, std::string>;

// A value that failed to convert; `reason` is the JSON reader's message. The
// dispatcher turns it into the command's argument error.
class ArgumentTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a JSON value is described in type errors, e.g. "integer `5`".
std::string describeJsonValue(const Json& value);
[[noreturn]] void throwInvalidType(const Json& value, const std::string& expected);
[[noreturn]] void throwInvalidValue(const Json& value, const std::string& expected);

// Per-call facts a channel argument needs: where its messages go.
struct ArgumentContext {
  std::shared_ptr<ChannelSink> channels;
};

// Converts one JSON argument to its C++ kind. Specialise it for a record type
// (a struct read with nlohmann's from_json) to accept it as an argument.
template <typename T, typename Enable = void>
struct ArgumentReader;

template <>
struct ArgumentReader<std::string> {
  static std::string read(const Json& value, const ArgumentContext&) {
    if (!value.is_string()) throwInvalidType(value, "a string");
    return value.get<std::string>();
  }
};

template <>
struct ArgumentReader<bool> {
  static bool read(const Json& value, const ArgumentContext&) {
    if (!value.is_boolean()) throwInvalidType(value, "a boolean");
    return value.get<bool>();
  }
};

template <typename T>
struct IntegerName;
template <>
struct IntegerName<std::uint16_t> {
  static constexpr const char* text = "u16";
};
template <>
struct IntegerName<std::uint32_t> {
  static constexpr const char* text = "u32";
};
template <>
struct IntegerName<std::uint64_t> {
  static constexpr const char* text = "u64";
};
template <>
struct IntegerName<std::int64_t> {
  static constexpr const char* text = "i64";
};

template <typename T>
struct ArgumentReader<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static T read(const Json& value, const ArgumentContext&) {
    const char* name = IntegerName<T>::text;
    if (value.is_number_unsigned()) {
      auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throwInvalidValue(value, name);
      return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
      auto number = value.get<std::int64_t>();
      if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (number > 0 && static_cast<std::uint64_t>(number) >
                             static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        throwInvalidValue(value, name);
      return static_cast<T>(number);
    }
    throwInvalidType(value, name);
  }
};

template <>
struct ArgumentReader<double> {
  static double read(const Json& value, const ArgumentContext&) {
    if (!value.is_number()) throwInvalidType(value, "f64");
    return value.get<double>();
  }
};

template <>
struct ArgumentReader<Bytes> {
  static Bytes read(const Json& value, const ArgumentContext&);
};

template <>
struct ArgumentReader<JsonList> {
  static JsonList read(const Json& value, const ArgumentContext&) {
    if (!value.is_array()) throwInvalidType(value, "a sequence");
    return value.get<JsonList>();
  }
};

template <>
struct ArgumentReader<TextMap> {
  static TextMap read(const Json& value, const ArgumentContext&);
};

template <>
struct ArgumentReader<Channel> {
  static Channel read(const Json& value, const ArgumentContext& context);
};

// Optional arguments accept null or absence as "none".
template <typename T>
struct ArgumentReader<std::optional<T>> {
  static std::optional<T> read(const Json& value, const ArgumentContext& context) {
    if (value.is_null()) return std::nullopt;
    return ArgumentReader<T>::read(value, context);
  }
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace corvanta::shell
