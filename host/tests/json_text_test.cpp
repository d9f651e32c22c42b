// The host's JSON reader and writer against the library they stand in for:
// every text must read to the same value with the same number types, and
// every value must write to the same text.
#include "shell/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using corvanta::shell::readJsonText;
using corvanta::shell::writeJsonText;
using nlohmann::json;

// With exceptions turned off, a bad text gives a discarded value instead of a throw, so a refusal
// can be compared like a result.
json libraryRead(const std::string& text) { return json::parse(text, nullptr, false); }

// No indentation, and invalid UTF-8 is replaced instead of throwing; the texts with bad bytes
// below depend on that.
std::string libraryWrite(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Equal, and of the same type all the way down (1 and 1u are not the same here).
::testing::AssertionResult sameJson(const json& a, const json& b) {
  // The library's == finds 1, 1u and 1.0 equal, so the types are compared first. This also catches
  // a text that one reader refuses and the other accepts.
  if (a.type() != b.type())
    return ::testing::AssertionFailure() << a.type_name() << " vs " << b.type_name();
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "object sizes differ";
    // With equal sizes, finding each key of `a` in `b` proves the key sets equal. The values go
    // through sameJson, not ==, so that number types are checked at depth too.
    for (auto item = a.begin(); item != a.end(); ++item) {
      if (!b.contains(item.key())) return ::testing::AssertionFailure() << "no key " << item.key();
      if (auto inner = sameJson(item.value(), b.at(item.key())); !inner) return inner;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "array sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
      if (auto inner = sameJson(a[i], b[i]); !inner) return inner;
    return ::testing::AssertionSuccess();
  }
  // The types match by now, so a discarded `a` means both readers refused the text. That needs its
  // own test, because == is false for two discarded values.
  if (a.is_discarded() || a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
}

class ReadsAsTheLibrary : public ::testing::TestWithParam<std::string> {};

TEST_P(ReadsAsTheLibrary, SameValueOrSameRefusal) {
  const std::string& text = GetParam();
  EXPECT_TRUE(sameJson(readJsonText(text), libraryRead(text))) << text;
}

// The integer edges come in pairs: 18446744073709551615 still fits an unsigned 64-bit number, and
// one more reads as a double. The text with a zero byte states its length of 10, since a plain
// literal would end at that byte. The last two texts nest 2000 arrays, one closing them all and
// one closing a single level.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsAsTheLibrary,
    ::testing::Values(
        // numbers: types at the 64-bit edges, overflow to double, grammar
        "0", "-0", "-0.0", "18446744073709551615", "18446744073709551616", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "1e400", "-1e400",
        "1e-400", "2.5E+3", "1.5e-7", "01", "1.", ".5", "+1", "-", "1e", "1e+", "0x10", "NaN",
        "Infinity", "-01",
        // strings: escapes, surrogate pairs, lone halves, control bytes, bad UTF-8
        R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000")", R"("\u00e9\u20AC")", R"("\ud83d\ude00")",
        R"("\ud83d")", R"("\ude00")", R"("\ud83d\u0041")", R"("\ud83dx")", R"("\x")", R"("\u12")",
        R"("\u12G4")", "\"tab\there\"", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", "\"\xC3\"",
        "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE0\x80\xAF\"", "\"\xFF\"",
        "\"unterminated", std::string("\"nul\0byte\"", 10),
        // structure: repeated keys keep the last, whitespace, trailing text, a byte-order mark
        R"({"a":1,"a":{"b":2}})", R"({"a":{"x":1},"a":[2]})", " \t\r\n[1 , {\"k\" : [ ]} ]\n",
        "[1,]", "{\"a\":1,}", "{a:1}", "[1 2]", "{\"a\" 1}", "[]x", "", "   ", "true", "tru", "nul",
        "\xEF\xBB\xBF{\"a\":1}", "\xEF\xBB{}", "[[[[[[[[[[]]]]]]]]]]",
        std::string(2000, '[') + std::string(2000, ']'), std::string(2000, '[') + "]"));

// Random values and texts from a fixed seed: every text read the same, and
// each value written the same.
class RandomJson {
 public:
  explicit RandomJson(unsigned seed) : random_(seed) {}

  json value(int depth = 0) {
    // Cases 6 and 7, the containers, are drawn only below depth 4, so the recursion ends: at depth
    // 4 pick(6) leaves the scalars.
    switch (pick(depth < 4 ? 8 : 6)) {
      case 0:
        return nullptr;
      case 1:
        return pick(2) == 1;
      case 2:
        return integer();
      case 3:
        // A 20-bit integer from -524288 to 524287 scaled by a power of two, which a double holds
        // exactly. The exponent is unsigned arithmetic turned into int: a pick of 0 wraps to
        // 4294967256 and arrives as -40, so the range is -40 to 39.
        return std::ldexp(static_cast<double>(pick(1u << 20)) - (1 << 19), pick(80) - 40);
      case 4:
      case 5:
        return text();
      case 6: {
        json items = json::array();
        for (unsigned n = pick(5); n > 0; --n) items.push_back(value(depth + 1));
        return items;
      }
      default: {
        json members = json::object();
        // A key drawn twice overwrites its earlier member, so the object may end up with fewer
        // than `n`.
        for (unsigned n = pick(5); n > 0; --n) members[text()] = value(depth + 1);
        return members;
      }
    }
  }

  // Text with ASCII, escapes-to-be, every width of UTF-8 and now and then a bad byte.
  std::string text(bool badBytes = false) {
    static const char* const pieces[] = {"a",
                                         "Z",
                                         " ",
                                         "\"",
                                         "\\",
                                         "/",
                                         "\n",
                                         "\t",
                                         "\x01",
                                         "\x1F",
                                         "\x7F",
                                         "\xC3\xA9",
                                         "\xE2\x82\xAC",
                                         "\xF0\x9F\x98\x80",
                                         "\xEF\xBF\xBF"};
    std::string out;
    for (unsigned n = pick(12); n > 0; --n) {
      // Without `badBytes` the && stops before its pick, and the text stays valid UTF-8. With it,
      // about one piece in eight is a lone byte from 0x80 to 0xFF.
      if (badBytes && pick(8) == 0)
        out += static_cast<char>(0x80 + pick(0x80));
      else
        out += pieces[pick(std::size(pieces))];
    }
    return out;
  }

  // A JSON text with one byte changed, dropped or doubled.
  std::string mutated(std::string text) {
    // An empty text has no byte to change, and pick(0) below would wrap its upper bound.
    if (text.empty()) return text;
    const std::size_t at = pick(static_cast<unsigned>(text.size()));
    static const char bytes[] = "{}[],:\"\\0123456789.eE+-ntfu \x80\xC3";
    switch (pick(3)) {
      case 0:
        // The subtraction leaves out the literal's terminating zero. The byte drawn may equal the
        // one it replaces, so a "mutated" text can come back unchanged.
        text[at] = bytes[pick(sizeof bytes - 1)];
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, text[at]);
    }
    return text;
  }

  // The distribution includes both bounds, so pick(8) gives 0 to 7. `below` must be at least 1.
  unsigned pick(unsigned below) {
    return std::uniform_int_distribution<unsigned>(0, below - 1)(random_);
  }

 private:
  // Besides small numbers from -1000 to 999, these are the three lowest signed values, the three
  // highest unsigned ones, and 9223372036854775807 to 9223372036854775809, where a number stops
  // fitting the signed type.
  json integer() {
    switch (pick(4)) {
      case 0:
        return static_cast<std::int64_t>(pick(2000)) - 1000;
      case 1:
        return std::numeric_limits<std::int64_t>::min() + pick(3);
      case 2:
        return std::numeric_limits<std::uint64_t>::max() - pick(3);
      default:
        return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + pick(3);
    }
  }

  std::mt19937 random_;
};

TEST(JsonText, RandomTextsReadAsTheLibraryReadsThem) {
  RandomJson random(20261216);
  for (int round = 0; round < 3000; ++round) {
    // The two readers are compared with each other, not with the generated value: a 5 held as
    // signed reads back as unsigned, which sameJson would report as a difference.
    const std::string text = libraryWrite(random.value());
    ASSERT_TRUE(sameJson(readJsonText(text), libraryRead(text))) << text;
    // The change may leave the text valid or break it; either way both readers must agree.
    const std::string broken = random.mutated(text);
    ASSERT_TRUE(sameJson(readJsonText(broken), libraryRead(broken))) << broken;
  }
}

TEST(JsonText, RandomValuesWriteAsTheLibraryWritesThem) {
  RandomJson random(1216);
  for (int round = 0; round < 3000; ++round) {
    // Two pairs that each start with a string make an object, so bad bytes reach a key as well as
    // a value.
    const json value = {{"value", random.value()}, {random.text(true), random.text(true)}};
    // The message uses libraryWrite too, since a plain dump() throws on invalid UTF-8.
    ASSERT_EQ(writeJsonText(value), libraryWrite(value)) << libraryWrite(value);
  }
}

TEST(JsonText, WritesEveryControlByteAndEdgeValueAsTheLibrary) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  // Infinity and NaN have no JSON form and are written as null. "\xC3" and "ok\xE2\x82" end in the
  // middle of a character, which exercises the replacement at the end of a text.
  const json values = {controls,
                       "\x7F\"\\/",
                       "",
                       json::object(),
                       json::array(),
                       1.0,
                       -0.0,
                       1e300,
                       std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::uint64_t>::max(),
                       json::binary({1, 2, 3}),
                       "\xC3",
                       "ok\xE2\x82",
                       {{"\xFF key", "x"}}};
  for (const json& value : values) EXPECT_EQ(writeJsonText(value), libraryWrite(value));
}

}  // namespace
