/*
 * Assembles frames from body chunks that may be cut at any byte. feed() decodes a chunk, appends
 * it to the unfinished line left from earlier and passes each complete line to handleLine, which
 * collects the event's type and data until a blank line releases them. Both stages can set
 * `overflow_`, after which the parser stays stopped.
 */
#include "event_stream_parser.h"

namespace corvanta::sse {

EventStreamParser::EventStreamParser(StreamLimits limits)
    : limits_(limits), decoder_(QStringDecoder::Utf8) {}

std::vector<StreamFrame> EventStreamParser::feed(std::string_view chunk) {
  std::vector<StreamFrame> frames;
  if (overflow_) return frames;
  const QString text = decoder_.decode(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
  lineBuffer_ += text.toStdString();
  std::size_t start = 0;
  for (std::size_t end; (end = lineBuffer_.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string_view line(lineBuffer_.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > limits_.maxLineBytes) {
      overflow_ = lineOverflow();
      return frames;
    }
    handleLine(line, frames);
    if (overflow_) return frames;
  }
  // Complete lines are removed together after the loop; what remains is the start of a line for
  // the next chunk to finish.
  lineBuffer_.erase(0, start);
  // Catches a line that keeps growing without a line feed, which the check inside the loop would
  // not see.
  if (lineBuffer_.size() > limits_.maxLineBytes) overflow_ = lineOverflow();
  return frames;
}

std::string EventStreamParser::lineOverflow() const {
  return "event-stream line longer than " + std::to_string(limits_.maxLineBytes) + " bytes";
}

void EventStreamParser::handleLine(std::string_view line, std::vector<StreamFrame>& frames) {
  if (line.empty()) {
    // Data lines "a" and "b" are held as "a\nb\n" and sent as "a\nb". A lone "data:" or a lone
    // event name still gives a frame with empty data.
    if (!eventData_.empty()) {
      eventData_.pop_back();  // the line feed after the last data line
    } else if (eventType_.empty()) {
      return;
    }
    frames.push_back({std::move(eventType_), std::move(eventData_), false});
    eventType_.clear();
    eventData_.clear();
    return;
  }
  if (line.front() == ':') {
    // A comment, usually the server's keep-alive: reported at once, and the
    // event being assembled stays as it is.
    frames.push_back({{}, {}, true});
    return;
  }
  const std::size_t colon = line.find(':');
  const std::string_view field = line.substr(0, colon);
  std::string_view value =
      colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
  // One space after the colon belongs to the syntax; further spaces are part of the value.
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (field == "data") {
    eventData_.append(value);
    eventData_.push_back('\n');
    if (eventData_.size() > limits_.maxEventBytes)
      overflow_ =
          "event-stream event larger than " + std::to_string(limits_.maxEventBytes) + " bytes";
  } else if (field == "event") {
    eventType_.assign(value);
  }
}

}  // namespace corvanta::sse
