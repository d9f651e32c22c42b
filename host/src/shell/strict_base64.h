#pragma once

#include <QByteArray>

#include <string>
#include <variant>

namespace corvanta::shell {

// Decodes standard base64 with canonical padding. Anything else (a foreign
// symbol, a short or missing pad, stray bits in the last symbol) is refused
// with a cause, so bytes never reach a socket or a database from a text the
// page did not mean.
std::variant<QByteArray, std::string> decodeStrictBase64(const std::string& text);

}  // namespace corvanta::shell
