#pragma once

#include "shell/answer.h"

#include <QByteArray>

#include <string>

namespace corvanta::tcp {

// The messages of a connection's channel.
// Data is encoded straight from the read buffer and moved into the message.
inline shell::Json dataEvent(const std::string& id, const char* bytes, qsizetype size) {
  const QByteArray base64 = QByteArray::fromRawData(bytes, size).toBase64();
  shell::Json event = {{"event", "data"}, {"id", id}};
  event["data"] = std::string(base64.constData(), static_cast<std::size_t>(base64.size()));
  return event;
}
inline shell::Json errorEvent(const std::string& id, const std::string& error) {
  return {{"event", "error"}, {"id", id}, {"error", error}};
}
inline shell::Json closeEvent(const std::string& id) { return {{"event", "close"}, {"id", id}}; }

}  // namespace corvanta::tcp
