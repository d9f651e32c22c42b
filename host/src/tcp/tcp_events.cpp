/*
 * Writes the JSON messages of a connection's channel by appending text directly to a batch. Each
 * message opens through `begin`, adds its own fields and the closing brace, and is sealed with
 * `endMessage`. Only the id and error texts go through the JSON writer; event names are fixed
 * words and base64 needs no escaping.
 */
#include "tcp_events.h"

#include "shell/answer.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace corvanta::tcp {

namespace {

constexpr char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two symbols of every 12 bits, so three bytes take two look-ups.
constexpr auto kSymbolPairs = [] {
  std::array<std::array<char, 2>, 4096> pairs{};
  for (std::size_t bits = 0; bits < pairs.size(); ++bits)
    pairs[bits] = {kSymbols[bits >> 6], kSymbols[bits & 0x3F]};
  return pairs;
}();

// Appends the standard base64 of `bytes`, with padding.
void appendBase64(std::string& out, const unsigned char* bytes, std::size_t size) {
  const std::size_t start = out.size();
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  // The pointer is taken after the resize, which may move the text.
  out.resize(start + (size + 2) / 3 * 4);
  char* to = out.data() + start;
  std::size_t at = 0;
  for (; at + 3 <= size; at += 3, to += 4) {
    // "Man" is 0x4D616E: the upper 12 bits, 0x4D6, give "TW" and the lower, 0x16E, give "Fu".
    const std::uint32_t group = bytes[at] << 16 | bytes[at + 1] << 8 | bytes[at + 2];
    std::memcpy(to, kSymbolPairs[group >> 12].data(), 2);
    std::memcpy(to + 2, kSymbolPairs[group & 0xFFF].data(), 2);
  }
  if (at < size) {
    const bool two = at + 1 < size;
    // One or two bytes remain, and the missing ones count as zero: "M" becomes "TQ==" and "Ma"
    // becomes "TWE=".
    const std::uint32_t group = bytes[at] << 16 | (two ? bytes[at + 1] << 8 : 0);
    to[0] = kSymbols[group >> 18];
    to[1] = kSymbols[(group >> 12) & 0x3F];
    to[2] = two ? kSymbols[(group >> 6) & 0x3F] : '=';
    to[3] = '=';
  }
}

}  // namespace

// The id is the same in every message, so it is turned into quoted JSON once.
TcpEvents::TcpEvents(const std::string& id) : idJson_(shell::toWireText(id)) {}

void TcpEvents::begin(std::string& out, const char* event) const {
  out += R"({"event":")";
  out += event;
  out += R"(","id":)";
  out += idJson_;
}

void TcpEvents::data(shell::ChannelTexts& batch, const char* bytes, std::size_t size) const {
  std::string& out = batch.text();
  begin(out, "data");
  out += R"(,"data":")";
  appendBase64(out, reinterpret_cast<const unsigned char*>(bytes), size);
  out += "\"}";
  batch.endMessage();
}

void TcpEvents::error(shell::ChannelTexts& batch, const std::string& text) const {
  std::string& out = batch.text();
  begin(out, "error");
  out += R"(,"error":)";
  out += shell::toWireText(text);
  out += '}';
  batch.endMessage();
}

void TcpEvents::close(shell::ChannelTexts& batch) const {
  begin(batch.text(), "close");
  batch.text() += '}';
  batch.endMessage();
}

}  // namespace corvanta::tcp
