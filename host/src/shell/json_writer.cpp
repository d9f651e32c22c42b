/*
 * Serialises a JSON value by walking it recursively and appending to one shared output string.
 * Strings are scanned for bytes that need escaping, and the stretches between them are copied
 * whole. Integers are formatted here, while floating-point numbers and strings with invalid UTF-8
 * are handed to the library's dump. Since everything is appended, a failed attempt at a string has
 * to be cut off again before the library's version is added.
 */
#include "json_text.h"
#include "json_utf8.h"

#include <charconv>

namespace corvanta::shell {

namespace {

using nlohmann::json;

void appendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

// Appends `text` quoted and escaped; false, with `out` as it may be left,
// when `text` is not valid UTF-8.
bool appendString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plainFrom = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (!json_utf8::kNotPlain[c]) {
      ++at;
    } else if (c >= 0x80) {
      // Valid multi-byte text is not escaped; it stays in the current run and is copied as it is.
      const std::size_t length = json_utf8::sequenceLength(text, at);
      if (length == 0) return false;
      at += length;
    } else {
      out.append(text, plainFrom, at - plainFrom);
      appendEscape(out, c);
      // Skips the byte just escaped, so that it is not copied a second time with the next run.
      plainFrom = ++at;
    }
  }
  out.append(text, plainFrom, at - plainFrom);
  out += '"';
  return true;
}

void appendQuoted(std::string& out, const std::string& text) {
  // Remembers where this string starts, so a failed attempt can be removed together with its
  // opening quote. The library's text brings its own quotes.
  const std::size_t start = out.size();
  if (appendString(out, text)) return;
  // Bad bytes are rare; the library's own writer decides how each is replaced.
  out.resize(start);
  out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

template <typename Integer>
void appendInteger(std::string& out, Integer value) {
  // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so the conversion
  // always fits and its error code needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      // Members are written in the map's own iteration order, with a comma before each one but the
      // first.
      for (const auto& [key, item] : value.get_ref<const json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        appendQuoted(out, key);
        out += ':';
        append(out, item);
      }
      out += '}';
      return;
    }
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json& item : value.get_ref<const json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        append(out, item);
      }
      out += ']';
      return;
    }
    case json::value_t::string:
      appendQuoted(out, value.get_ref<const std::string&>());
      return;
    case json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case json::value_t::null:
      out += "null";
      return;
    case json::value_t::number_integer:
      appendInteger(out, value.get<json::number_integer_t>());
      return;
    case json::value_t::number_unsigned:
      appendInteger(out, value.get<json::number_unsigned_t>());
      return;
    default:
      // Floating-point numbers (the library's shortest round-trip form), binary, discarded.
      out += value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

std::string writeJsonText(const json& value) {
  std::string out;
  // Room for the text and its two quotes, so a lone string without escapes is built without
  // regrowing.
  if (value.is_string()) out.reserve(value.get_ref<const std::string&>().size() + 2);
  append(out, value);
  return out;
}

}  // namespace corvanta::shell
