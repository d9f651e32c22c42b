#pragma once

#include <QStringDecoder>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::sse {

// One dispatched event, or a comment line (`isComment`, type and data empty).
struct StreamFrame {
  std::string type;
  std::string data;
  bool isComment = false;
};

// The limits of one stream's buffers; a line or an event beyond them ends the
// stream instead of growing without bound.
struct StreamLimits {
  std::size_t maxLineBytes = 1024 * 1024;
  std::size_t maxEventBytes = 8 * 1024 * 1024;
};

// Splits a server-sent-event body into frames. The body is decoded as one
// continuous UTF-8 text (a character split across chunks stays whole, invalid
// bytes become U+FFFD); only a line feed ends a line, one carriage return
// before it is dropped. "data" and "event" are the only fields read.
class EventStreamParser {
 public:
  explicit EventStreamParser(StreamLimits limits = {});

  // Feeds one chunk and returns the frames it completed, in order. After an
  // overflow it returns what it completed before and `overflow()` says why;
  // later chunks are ignored.
  std::vector<StreamFrame> feed(std::string_view chunk);
  const std::optional<std::string>& overflow() const { return overflow_; }

 private:
  void handleLine(std::string_view line, std::vector<StreamFrame>& frames);
  std::string lineOverflow() const;

  StreamLimits limits_;
  QStringDecoder decoder_;
  std::string lineBuffer_;
  std::string eventType_;
  std::string eventData_;
  std::optional<std::string> overflow_;
};

}  // namespace corvanta::sse
