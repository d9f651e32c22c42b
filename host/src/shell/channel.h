#pragma once

#include "answer.h"
#include "channel_texts.h"

#include <cstdint>
#include <memory>

namespace corvanta::shell {

// Delivers channel messages to the page that created the channel. Safe to
// call from any thread; messages of one channel arrive in the order sent.
class ChannelSink {
 public:
  virtual ~ChannelSink() = default;
  virtual void sendChannelMessage(std::int64_t channelId, const Json& message) = 0;
  // Messages already written as JSON text, in order; the texts are only
  // read during the call. A sink that can carry several in one delivery
  // overrides this, so a stream of reads costs one hand-over per batch.
  virtual void sendChannelTexts(std::int64_t channelId, const ChannelTexts& messages) {
    for (std::size_t i = 0; i < messages.size(); ++i)
      sendChannelMessage(channelId, readJsonText(messages[i]));
  }
};

// A page callback passed as a command argument ({"__channel": id}), over
// which the host streams ordered JSON messages.
class Channel {
 public:
  Channel(std::int64_t id, std::shared_ptr<ChannelSink> sink) : id_(id), sink_(std::move(sink)) {}

  std::int64_t id() const { return id_; }
  void send(const Json& message) const {
    if (sink_) sink_->sendChannelMessage(id_, message);
  }
  void sendTexts(const ChannelTexts& messages) const {
    if (sink_ && !messages.empty()) sink_->sendChannelTexts(id_, messages);
  }

 private:
  std::int64_t id_;
  std::shared_ptr<ChannelSink> sink_;
};

}  // namespace corvanta::shell
