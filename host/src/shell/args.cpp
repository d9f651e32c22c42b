/*
 * Holds the argument readers that need more than a line or two, and the error texts that the
 * readers share. A reader checks the JSON kind before it converts and reports a mismatch by
 * throwing ArgumentTypeError, so a list or map is accepted whole or not at all.
 */
#include "args.h"

namespace corvanta::shell {

std::string describeJsonValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      // Goes through toWireText because dump would throw on text that is not valid UTF-8.
      return "string " + toWireText(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

void throwInvalidType(const Json& value, const std::string& expected) {
  throw ArgumentTypeError("invalid type: " + describeJsonValue(value) + ", expected " + expected);
}

// For a value of the right kind but out of range: 300 in a byte list gives "invalid value: integer
// `300`, expected u8".
void throwInvalidValue(const Json& value, const std::string& expected) {
  throw ArgumentTypeError("invalid value: " + describeJsonValue(value) + ", expected " + expected);
}

Bytes ArgumentReader<Bytes>::read(const Json& value, const ArgumentContext&) {
  if (!value.is_array()) throwInvalidType(value, "a sequence");
  Bytes bytes;
  bytes.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_number_integer()) throwInvalidType(element, "u8");
    // An unsigned number too large for int64 turns negative here, so the range check still refuses
    // it.
    auto number = element.get<std::int64_t>();
    if (number < 0 || number > 255) throwInvalidValue(element, "u8");
    bytes.push_back(static_cast<std::uint8_t>(number));
  }
  return bytes;
}

TextMap ArgumentReader<TextMap>::read(const Json& value, const ArgumentContext&) {
  if (!value.is_object()) throwInvalidType(value, "a map");
  TextMap map;
  for (const auto& [key, element] : value.items()) {
    if (!element.is_string()) throwInvalidType(element, "a string");
    map.emplace(key, element.get<std::string>());
  }
  return map;
}

Channel ArgumentReader<Channel>::read(const Json& value, const ArgumentContext& context) {
  // The key must be known to exist before it is indexed, since operator[] on a const object does
  // not allow a missing key.
  if (!value.is_object() || !value.contains("__channel") || !value["__channel"].is_number_integer())
    throwInvalidType(value, "a channel");
  return Channel(value["__channel"].get<std::int64_t>(), context.channels);
}

}  // namespace corvanta::shell
