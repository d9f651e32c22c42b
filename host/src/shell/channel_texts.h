#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta::shell {

// Channel messages already written as JSON text, back to back in one buffer.
// A sender keeps one and clears it between deliveries, so a stream of
// messages reuses the same memory instead of fresh pages for every batch.
class ChannelTexts {
 public:
  // The buffer the next message's text is appended to; endMessage() closes it.
  std::string& text() { return text_; }
  void endMessage() { ends_.push_back(text_.size()); }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::size_t bytes() const { return text_.size(); }
  std::string_view operator[](std::size_t index) const {
    const std::size_t from = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(from, ends_[index] - from);
  }
  // Keeps the memory for the next delivery.
  void clear() {
    text_.clear();
    ends_.clear();
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace corvanta::shell
