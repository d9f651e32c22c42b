#pragma once

#include "shell/channel_texts.h"

#include <cstddef>
#include <string>

namespace corvanta::tcp {

// The messages of one connection's channel, appended as JSON text to a batch:
// the bytes of a read are encoded as base64 straight into the batch's text,
// with no JSON value built and no writer scanning them for characters to
// escape.
class TcpEvents {
 public:
  explicit TcpEvents(const std::string& id);

  void data(shell::ChannelTexts& batch, const char* bytes, std::size_t size) const;
  void error(shell::ChannelTexts& batch, const std::string& text) const;
  void close(shell::ChannelTexts& batch) const;

 private:
  // Begins a message: "event" is its first key and "id" its second.
  void begin(std::string& out, const char* event) const;

  std::string idJson_;
};

}  // namespace corvanta::tcp
