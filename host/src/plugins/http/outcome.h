#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>
#include <string>

namespace corvanta::http {

// A value or the error text the page is given in its place.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;

  static Outcome success(T v) { return {std::move(v), {}}; }
  static Outcome failure(std::string why) { return {std::nullopt, std::move(why)}; }
};

struct ResponseHead {
  int status = 0;
  QByteArray statusText;
  QUrl url;  // after redirects
  bool redirected = false;
  QList<QPair<QByteArray, QByteArray>> headers;
};

// The next piece of a response body; `done` once it has all been read.
struct BodyChunk {
  QByteArray data;
  bool done = false;
};

}  // namespace corvanta::http
