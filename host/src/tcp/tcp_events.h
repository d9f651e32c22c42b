#pragma once

#include "shell/answer.h"

#include <QByteArray>

#include <string>

namespace corvanta::tcp {

// The messages of a connection's channel.
inline shell::Json dataEvent(const std::string& id, const QByteArray& bytes) {
  return {{"event", "data"}, {"id", id}, {"data", bytes.toBase64().toStdString()}};
}
inline shell::Json errorEvent(const std::string& id, const std::string& error) {
  return {{"event", "error"}, {"id", id}, {"error", error}};
}
inline shell::Json closeEvent(const std::string& id) { return {{"event", "close"}, {"id", id}}; }

}  // namespace corvanta::tcp
