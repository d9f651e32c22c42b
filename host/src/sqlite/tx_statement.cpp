/*
 * Turns one JSON value into a TxStatement, from an object with named members or from a
 * three-element array read by position. Each part passes a type check before it is converted, so a
 * wrong shape throws and no partly filled statement is returned.
 */
#include "tx_statement.h"

namespace corvanta::sqlite {

namespace {

constexpr const char* kExpected = "struct TxStatement";

std::string readText(const shell::Json& value) {
  if (!value.is_string()) shell::throwInvalidType(value, "a string");
  return value.get<std::string>();
}

std::vector<shell::Json> readParams(const shell::Json& value) {
  if (!value.is_array()) shell::throwInvalidType(value, "a sequence");
  return value.get<std::vector<shell::Json>>();
}

const shell::Json& field(const shell::Json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end())
    throw shell::ArgumentTypeError(std::string("missing field `") + name + "`");
  return *found;
}

}  // namespace

TxStatement readTxStatement(const shell::Json& value) {
  if (value.is_object())
    return {readText(field(value, "kind")), readText(field(value, "sql")),
            readParams(field(value, "params"))};
  if (value.is_array()) {
    // Params cannot be left out of the array form: two elements give "invalid length 2, expected
    // struct TxStatement with 3 elements".
    if (value.size() != 3)
      throw shell::ArgumentTypeError("invalid length " + std::to_string(value.size()) +
                                     ", expected " + kExpected + " with 3 elements");
    return {readText(value[0]), readText(value[1]), readParams(value[2])};
  }
  shell::throwInvalidType(value, kExpected);
}

}  // namespace corvanta::sqlite
