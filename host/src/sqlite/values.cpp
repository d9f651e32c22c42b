/*
 * Moves values between JSON and SQLite in both directions. On the way in, bindParameters checks
 * the count and hands each value to bindJsonValue, which picks the SQLite type from the JSON type
 * and has SQLite copy text and bytes. On the way out, columnToJson picks the JSON form from the
 * type SQLite reports for the current row. Bytes have two JSON forms, a number array and a tagged
 * base64 object, and both are accepted as parameters whatever form is used for reading.
 */
#include "values.h"

#include "db_error.h"
#include "shell/strict_base64.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace corvanta::sqlite {

namespace {

// Skipped elements leave no gap, so the blob can be shorter than the array: [1, 300, -5, "x", 2.5]
// becomes the two bytes 1 and 44, since 300 % 256 is 44.
std::vector<std::uint8_t> blobFromArray(const Json& array) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(array.size());
  for (const Json& element : array) {
    // The unsigned test comes first because is_number_integer() is also true for unsigned numbers,
    // and reading a large one as int64_t would turn it negative and drop it.
    if (element.is_number_unsigned()) {
      bytes.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>() % 256));
    } else if (element.is_number_integer()) {
      const auto number = element.get<std::int64_t>();
      if (number >= 0) bytes.push_back(static_cast<std::uint8_t>(number % 256));
    }
  }
  return bytes;
}

// Decodes each sequence to its code point, because the bit patterns alone do not rule out every
// bad form. For E2 82 AC the lead gives 2, the next byte makes 0x82 and the last 0x20AC, which is
// in range for three bytes.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t codePoint;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid; this check also keeps the loop below
    // inside the view.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by sequence length, so its first two entries are unused. C0 AF decodes
    // to 0x2F, below the 0x80 that two bytes must reach, and is rejected as overlong.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

// The page's driver sends bytes as {"__bytes": "<base64>"}: a third of the
// text of a number array, and no JSON element per byte on either side.
const std::string* taggedBytes(const Json& object) {
  // An object with a second key is ordinary data, even if one key is the tag; it returns null here
  // and is bound as JSON text. The returned pointer refers into `object`, so it must not outlive
  // it.
  if (object.size() != 1) return nullptr;
  const auto found = object.find(kBytesTag);
  if (found == object.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

int bindBytes(sqlite3_stmt* statement, int index, const std::uint8_t* bytes, std::size_t size) {
  // A zero-length value is a zero-length BLOB, which a null pointer would turn into NULL.
  if (size == 0) return sqlite3_bind_zeroblob(statement, index, 0);
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The callers pass buffers local
  // to bindJsonValue, which are gone by the time the statement is stepped.
  return sqlite3_bind_blob64(statement, index, bytes, size, SQLITE_TRANSIENT);
}

}  // namespace

int bindJsonValue(sqlite3_stmt* statement, int index, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return sqlite3_bind_null(statement, index);
    case Json::value_t::boolean:
      return sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      return sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // 9223372036854775807 still binds as INTEGER; 9223372036854775808 is one too many and goes
      // on to the text branch.
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return sqlite3_bind_int64(statement, index, static_cast<std::int64_t>(number));
      // SQLite integers are signed 64-bit; text keeps every digit.
      const std::string digits = std::to_string(number);
      return sqlite3_bind_text64(statement, index, digits.data(), digits.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    case Json::value_t::number_float:
      return sqlite3_bind_double(statement, index, value.get<double>());
    case Json::value_t::string: {
      // The explicit length keeps embedded zero characters. An empty string still has a non-null
      // data(), so it binds as empty TEXT and not as NULL.
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    case Json::value_t::array: {
      const std::vector<std::uint8_t> bytes = blobFromArray(value);
      return bindBytes(statement, index, bytes.data(), bytes.size());
    }
    case Json::value_t::object:
      if (const std::string* base64 = taggedBytes(value)) {
        auto decoded = shell::decodeStrictBase64(*base64);
        // The string alternative of the result carries the reason decoding failed; the QByteArray
        // alternative carries the bytes.
        if (const auto* cause = std::get_if<std::string>(&decoded))
          throw DbError("invalid base64 in a byte parameter: " + *cause);
        const QByteArray& bytes = std::get<QByteArray>(decoded);
        return bindBytes(statement, index, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size()));
      }
      [[fallthrough]];
    default: {
      // The replace handler writes U+FFFD for invalid UTF-8 inside the object, where the default
      // handler would throw from dump().
      const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
  }
}

void bindParameters(sqlite3* db, sqlite3_stmt* statement, const std::vector<Json>& params) {
  // SQLite returns the largest placeholder index, not the number of placeholders written: a
  // statement that uses just ?3 needs three values.
  const int expected = sqlite3_bind_parameter_count(statement);
  const auto given = static_cast<long long>(params.size());
  // Binding stops at the first surplus parameter, which is what the count names.
  if (given < expected || given > expected) {
    // Five values for two placeholders are reported as "Got 3, needed 2", while one value is
    // reported as "Got 1, needed 2".
    const long long reported = given < expected ? given : expected + 1;
    throw DbError("Wrong number of parameters passed to query. Got " + std::to_string(reported) +
                  ", needed " + std::to_string(expected));
  }
  for (int i = 0; i < expected; ++i) {
    // Placeholders count from 1 and the vector from 0. The error text is read straight after the
    // failed bind, before another call on the connection can replace it.
    if (bindJsonValue(statement, i + 1, params[static_cast<std::size_t>(i)]) != SQLITE_OK)
      throw DbError(sqlite3_errmsg(db));
  }
}

Json columnToJson(sqlite3_stmt* statement, int column, BytesForm form) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
      const double number = sqlite3_column_double(statement, column);
      // SQLite can return an infinity, for example from SELECT 9e999, and JSON has no number for
      // it.
      if (!std::isfinite(number)) return nullptr;
      return number;
    }
    case SQLITE_TEXT: {
      // The text is fetched before its length because the fetch may convert the value to UTF-8,
      // and the byte count must describe the converted text.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const std::string_view view(
          text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      // Json would hold the invalid bytes, but its dump() throws on them by default, so one bad
      // cell could make a whole result impossible to serialize.
      if (!isValidUtf8(view)) return "";
      return std::string(view);
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      if (form == BytesForm::Tagged) {
        // fromRawData does not copy: the view borrows SQLite's buffer, which lasts until the
        // statement moves on or the column is converted. toBase64 builds its own array before
        // that.
        const QByteArray view = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes),
                                                        static_cast<qsizetype>(size));
        return Json{{kBytesTag, view.toBase64().toStdString()}};
      }
      Json array = Json::array();
      for (std::size_t i = 0; i < size; ++i) array.push_back(bytes[i]);
      return array;
    }
    case SQLITE_NULL:
    default:
      return nullptr;
  }
}

}  // namespace corvanta::sqlite
