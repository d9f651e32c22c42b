#pragma once

#include "answer.h"

#include <QJsonValue>

#include <cstddef>

namespace corvanta::shell {

// A large success value made mostly of long strings (a body, base64 data)
// reaches the page as a structure inside the channel's own message, which
// the page decodes once, rather than as text inside it, decoded twice. Many
// small values (rows of a query) stay text: the channel walks a structure
// value by value on both sides, which costs more than the second decoding.
inline constexpr std::size_t kStructuredAnswerBytes = 64 * 1024;
inline constexpr std::size_t kStructuredBytesPerValue = 1024;

// Whether `value` goes as a structure by the rule above. Strings count their
// bytes, other values a rough width, so no text is written to find out.
bool answersAsStructure(const Json& value);

// The same value as Qt's JSON model. Integers keep 64 bits (the page reads
// every number as a double either way); text that is not UTF-8 is replaced,
// as the wire text replaces it.
QJsonValue toQJsonValue(const Json& value);

}  // namespace corvanta::shell
