/*
 * Parses JSON by recursive descent over one cursor, at_, which each parsing step moves past what
 * it has accepted. Values are built in place inside their parent container, and strings are copied
 * in whole runs instead of byte by byte. A false answer from any step travels straight up to
 * readJsonText, which drops the partial value and has the library parse the text again from its
 * start. For that reason no step restores the cursor or its output on failure.
 */
#include "json_text.h"
#include "json_utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <locale.h>

namespace corvanta::shell {

namespace {

using nlohmann::json;

// Deeper nesting is left to the library's reader, which has no recursion.
constexpr int kMaxDepth = 512;

// Reads one JSON value strictly (RFC 8259). A false answer means "not read
// here"; the caller then asks the library, so only what this reader accepts
// has to match the library exactly.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool document(json& out) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
      at_ = 3;  // a byte-order mark, as the library skips it
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    // Anything left after the value is a failure, so "1 2" is not accepted as 1.
    return at_ == text_.size();
  }

 private:
  bool value(json& out, int depth) {
    // The depth counts the enclosing containers: a value inside 512 nested arrays is still read,
    // one inside 513 is not. This bounds the recursion between value, object and array.
    if (at_ >= text_.size() || depth > kMaxDepth) return false;
    switch (text_[at_]) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        return literal("true", out, true);
      case 'f':
        return literal("false", out, false);
      case 'n':
        return literal("null", out, nullptr);
      // Whatever starts no other value lands here, including a stray ']' or letter; number refuses
      // it because it finds no digit.
      default:
        return number(out);
    }
  }

  template <typename Value>
  bool literal(std::string_view word, json& out, Value value) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    out = value;
    return true;
  }

  bool object(json& out, int depth) {
    ++at_;
    out = json::object();
    // Members go directly into the underlying map, so a nested value is parsed where it will stay
    // and needs no later copy or move.
    auto& members = out.get_ref<json::object_t&>();
    skipSpace();
    // An empty object is recognised only here. After a comma the loop insists on a key, so
    // {"a":1,} is refused.
    if (take('}')) return true;
    while (true) {
      skipSpace();
      std::string key;
      if (at_ >= text_.size() || text_[at_] != '"' || !string(key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      json& member = members[std::move(key)];  // a repeated key keeps its last value
      member = json();
      if (!value(member, depth)) return false;
      skipSpace();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool array(json& out, int depth) {
    ++at_;
    out = json::array();
    auto& items = out.get_ref<json::array_t&>();
    skipSpace();
    if (take(']')) return true;
    while (true) {
      skipSpace();
      // The new element is filled through a reference into items. That reference stays valid
      // because the nested call grows only the element's own contents, never this array.
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skipSpace();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  // At the opening quote; leaves `at_` after the closing one.
  bool string(std::string& out) {
    ++at_;
    // Start of the run of bytes not yet copied. For ab\ncd, "ab" is appended at the backslash,
    // escape adds the newline, and "cd" is appended at the closing quote. Well-formed multi-byte
    // sequences stay part of the run.
    std::size_t plainFrom = at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (!json_utf8::kNotPlain[c]) {
        ++at_;
      } else if (c >= 0x80) {
        const std::size_t length = json_utf8::sequenceLength(text_, at_);
        if (length == 0) return false;
        at_ += length;
      } else if (c == '"') {
        out.append(text_, plainFrom, at_ - plainFrom);
        ++at_;
        return true;
      } else if (c == '\\') {
        out.append(text_, plainFrom, at_ - plainFrom);
        if (!escape(out)) return false;
        // The next run begins after the escape, which has moved the cursor past all of its
        // characters.
        plainFrom = at_;
      } else {
        return false;  // a control character must be escaped
      }
    }
    return false;
  }

  bool escape(std::string& out) {
    // The cursor is on the backslash here; this steps to the letter after it, and the next line
    // steps past that letter.
    if (++at_ >= text_.size()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t unit = 0;
    if (!hex4(unit)) return false;
    std::uint32_t codePoint = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a low surrogate alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(at_, 2) != "\\u") return false;
      at_ += 2;
      if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, codePoint);
    return true;
  }

  // Shifts the digits into `out`, so the caller must pass it in as zero.
  bool hex4(std::uint32_t& out) {
    // The cursor never passes the end of the text, so this unsigned subtraction cannot wrap.
    if (text_.size() - at_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // The first byte marks the length and the others carry six bits each: U+20AC becomes E2 82 AC.
  // Surrogates never get here, since escape has combined or refused them.
  static void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
      out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
      out += static_cast<char>(0xC0 | (codePoint >> 6));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
      out += static_cast<char>(0xE0 | (codePoint >> 12));
      out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (codePoint >> 18));
      out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? ; integers as the library
  // keeps them (unsigned when not negative), others and overflows as doubles.
  bool number(json& out) {
    const std::size_t start = at_;
    const bool negative = take('-');
    // A leading zero stands alone. In "01" the 1 stays unread, and the caller refuses it as
    // neither a separator nor the end.
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    bool integral = true;
    if (take('.')) {
      integral = false;
      if (!digits()) return false;
    }
    if (take('e') || take('E')) {
      integral = false;
      // At most one sign is taken, so "1e+-2" fails for want of digits.
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    if (integral) {
      if (negative) {
        std::int64_t value = 0;
        // The range includes the minus sign. A value outside 64 bits reports an error and falls
        // through to the double below, as 18446744073709551616 does in the unsigned branch.
        if (std::from_chars(first, last, value).ec == std::errc()) {
          out = value;
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) {
          out = value;
          return true;
        }
      }
    }
    // strtod in the C locale, as the library converts; it refuses a number
    // too large for a double, and takes one too small as zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // strtod_l needs a terminating zero, which a view into the middle of the text does not have.
    const std::string digitsText(first, last);
    const double value = strtod_l(digitsText.c_str(), nullptr, cLocale);
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
  }

  bool digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  // Moves only on a match, so callers can try several characters in a row.
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void skipSpace() {
    // JSON allows just these four space characters; a locale-dependent test could accept more.
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }

  // A view, not a copy: the text must outlive the reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

json readJsonText(std::string_view text) {
  json value;
  if (Reader(text).document(value)) return value;
  return json::parse(text, nullptr, false);
}

}  // namespace corvanta::shell
