#pragma once

#include "answer.h"

#include <QJsonValue>

#include <cstddef>

namespace corvanta::shell {

// A long string answer (a body, base64 data) reaches the page as a value inside
// the channel's own message, which the page decodes once, rather than as JSON
// text inside it, decoded twice. Everything else stays text: Qt 6.4's web
// channel hands an object or an array inside a signal's QJsonValue to the page
// as an empty object.
inline constexpr std::size_t kStructuredAnswerBytes = 64 * 1024;

// Whether `value` is a string of at least kStructuredAnswerBytes.
bool answersAsStructure(const Json& value);

// The same value as Qt's JSON model. Integers keep 64 bits (the page reads
// every number as a double either way); text that is not UTF-8 is replaced,
// as the wire text replaces it.
// The string `value`, for which answersAsStructure holds, as the channel carries it.
QJsonValue toQJsonValue(const Json& value);

}  // namespace corvanta::shell
