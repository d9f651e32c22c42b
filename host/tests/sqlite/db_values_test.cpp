/*
 * Pins down how values cross between JSON and SQLite in both directions. Bind cases store one JSON
 * parameter and read back its SQL type and bytes; column cases select one SQL expression and
 * compare the JSON that arrives. A second column suite sets compactBytes, which turns a BLOB from
 * an array of numbers into base64 under a "__bytes" key. The remaining tests cover the flag's
 * accepted values, a round trip of all byte values, rejected base64, repeated column names and
 * placeholder numbering. The database starts without tables, so each test creates what it needs.
 */
#include "sqlite/db_fixture.h"

namespace corvanta::testing {
namespace {

using shell::Json;

class DbValues : public DbFixture {
 protected:
  void SetUp() override { ok("db_open", openArgs(path_)); }
  const std::string path_ = pathOf("corvanta.db");
};

// A parameter as the page sends it (JSON text, so numbers keep their exact
// form) and the SQL value it must become.
struct BindCase {
  const char* name;
  const char* param;
  const char* type;  // typeof()
  // For a number, hex() shows the digits of its text form, so integer 1 reads "31" and -1 reads
  // "2D31". NULL, empty text and an empty blob all give "", and only the type tells them apart.
  const char* hex;   // hex() of the stored value
};

class DbBind : public DbValues, public ::testing::WithParamInterface<BindCase> {};

TEST_P(DbBind, StoresTheSqlValue) {
  // A column with no declared type keeps each value's own storage class.
  ok("db_exec", stmt(path_, "CREATE TABLE v(x)"));
  // The brackets make a list of one parameter, so a case of "[]" is sent as [[]], one empty array,
  // and not as an empty list.
  const Json params = Json::parse(std::string("[") + GetParam().param + "]");
  ok("db_exec", stmt(path_, "INSERT INTO v VALUES (?)", params));
  const Json rows = ok("db_query", stmt(path_, "SELECT typeof(x) AS type, hex(x) AS hex FROM v"));
  EXPECT_EQ(rows, Json::array({{{"type", GetParam().type}, {"hex", GetParam().hex}}}));
}

// In an array, non-negative integers are reduced modulo 256 and the rest is skipped. For [1, 256,
// -1, 2.5, "s", 255] the bytes are 01, 00 and FF: the FF comes from 255, while -1, 2.5 and "s" add
// nothing. The largest unsigned and signed 64-bit values both end in FF, and 513 leaves 1. An
// object is stored as compact JSON with its keys sorted, so "a" comes before "b" even when sent
// after it.
INSTANTIATE_TEST_SUITE_P(
    JsonToSql, DbBind,
    ::testing::Values(
        BindCase{"Null", "null", "null", ""}, BindCase{"True", "true", "integer", "31"},
        BindCase{"False", "false", "integer", "30"}, BindCase{"MinusOne", "-1", "integer", "2D31"},
        BindCase{"Int64Max", "9223372036854775807", "integer",
                 "39323233333732303336383534373735383037"},
        BindCase{"Int64Min", "-9223372036854775808", "integer",
                 "2D39323233333732303336383534373735383038"},
        // Past the signed range: text of the digits, not a rounded REAL.
        BindCase{"Int64MaxPlusOne", "9223372036854775808", "text",
                 "39323233333732303336383534373735383038"},
        BindCase{"Uint64Max", "18446744073709551615", "text",
                 "3138343436373434303733373039353531363135"},
        BindCase{"Fraction", "2.5", "real", "322E35"},
        BindCase{"WholeWithPoint", "3.0", "real", "332E30"},
        BindCase{"Exponent", "1e3", "real", "313030302E30"},
        BindCase{"Text", "\"h\\u00e9\"", "text", "68C3A9"},
        BindCase{"EmptyText", "\"\"", "text", ""},
        BindCase{"EmptyArrayIsAnEmptyBlob", "[]", "blob", ""},
        BindCase{"ArrayBytesModulo256", "[1, 256, -1, 2.5, \"s\", 255]", "blob", "0100FF"},
        BindCase{"ArrayOfLargeIntegers", "[18446744073709551615, 9223372036854775807, 513]", "blob",
                 "FFFF01"},
        BindCase{"ArraySkipsNestedValues", "[[1], {\"a\":1}, null, true, 7]", "blob", "07"},
        // The compact byte form: base64 under the one tag; anything more is an object.
        BindCase{"TaggedBase64IsABlob", "{\"__bytes\":\"AAH/\"}", "blob", "0001FF"},
        BindCase{"TaggedEmptyTextIsAnEmptyBlob", "{\"__bytes\":\"\"}", "blob", ""},
        BindCase{"TagBesideAnotherKeyIsText", "{\"__bytes\":\"AA==\",\"a\":1}", "text",
                 "7B225F5F6279746573223A2241413D3D222C2261223A317D"},
        BindCase{"TagOverANumberIsText", "{\"__bytes\":5}", "text", "7B225F5F6279746573223A357D"},
        BindCase{"Object", "{\"a\":1}", "text", "7B2261223A317D"},
        BindCase{"NestedObject", "{\"b\":[1,2],\"a\":\"x\"}", "text",
                 "7B2261223A2278222C2262223A5B312C325D7D"}),
    [](const auto& info) { return std::string(info.param.name); });

// An SQL expression and the JSON value the page must receive for it.
struct ColumnCase {
  const char* name;
  const char* expression;
  // Parsed before the comparison, so spacing and the choice of escapes do not matter, only the
  // value.
  const char* json;
};

class DbColumn : public DbValues, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(DbColumn, ReadsAsJson) {
  const Json rows =
      ok("db_query", stmt(path_, std::string("SELECT ") + GetParam().expression + " AS v"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"], Json::parse(GetParam().json)) << rows.dump();
}

// JSON has no infinity, so both infinities arrive as null. Text that is not valid UTF-8 becomes an
// empty string as a whole: x'C328' ends in a plain "(", yet even that is not kept. A zero
// character inside a text does not end it, so the length must come from SQLite and not from a
// search for the terminator.
INSTANTIATE_TEST_SUITE_P(
    SqlToJson, DbColumn,
    ::testing::Values(ColumnCase{"Null", "NULL", "null"},
                      ColumnCase{"Int64Max", "9223372036854775807", "9223372036854775807"},
                      ColumnCase{"Int64Min", "-9223372036854775807 - 1", "-9223372036854775808"},
                      ColumnCase{"Real", "2.5", "2.5"}, ColumnCase{"Infinity", "1e999", "null"},
                      ColumnCase{"MinusInfinity", "-1e999", "null"},
                      ColumnCase{"Text", "'caf' || char(233)", "\"caf\\u00e9\""},
                      ColumnCase{"TextWithNul", "'a' || char(0) || 'b'", "\"a\\u0000b\""},
                      ColumnCase{"InvalidUtf8", "CAST(x'C328' AS TEXT)", "\"\""},
                      ColumnCase{"LoneSurrogate", "CAST(x'EDA080' AS TEXT)", "\"\""},
                      ColumnCase{"OverlongSlash", "CAST(x'C0AF' AS TEXT)", "\"\""},
                      ColumnCase{"TruncatedSequence", "CAST(x'E282' AS TEXT)", "\"\""},
                      ColumnCase{"FourByteUtf8", "CAST(x'F09F9880' AS TEXT)", "\"\\ud83d\\ude00\""},
                      ColumnCase{"Blob", "x'00FF10'", "[0, 255, 16]"},
                      ColumnCase{"EmptyBlob", "x''", "[]"},
                      ColumnCase{"ZeroBlob", "zeroblob(2)", "[0, 0]"}),
    [](const auto& info) { return std::string(info.param.name); });

// With "compactBytes", a BLOB answers in the form the page's driver writes;
// every other value, a text that looks like the tag included, is unchanged.
class DbCompactColumn : public DbValues, public ::testing::WithParamInterface<ColumnCase> {};

// The same check as DbColumn with the flag set, so the integer, NULL and text cases show what the
// flag must leave alone.
TEST_P(DbCompactColumn, ReadsAsJson) {
  Json args = stmt(path_, std::string("SELECT ") + GetParam().expression + " AS v");
  args["compactBytes"] = true;
  const Json rows = ok("db_query", args);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"], Json::parse(GetParam().json)) << rows.dump();
}

// Three bytes fill one base64 group, so x'00FF10' needs no padding, while one byte ends in "=="
// and two bytes end in "=". A text that spells out the tag stays a JSON string, and a real BLOB is
// an object, so a reader can tell them apart by type.
INSTANTIATE_TEST_SUITE_P(
    SqlToCompactJson, DbCompactColumn,
    ::testing::Values(ColumnCase{"Blob", "x'00FF10'", R"({"__bytes":"AP8Q"})"},
                      ColumnCase{"OnePaddedGroup", "x'FF'", R"({"__bytes":"/w=="})"},
                      ColumnCase{"EmptyBlob", "x''", R"({"__bytes":""})"},
                      ColumnCase{"ZeroBlob", "zeroblob(2)", R"({"__bytes":"AAA="})"},
                      ColumnCase{"TagLikeText", R"('{"__bytes":"AA=="}')",
                                 R"("{\"__bytes\":\"AA==\"}")"},
                      ColumnCase{"Integer", "7", "7"}, ColumnCase{"Null", "NULL", "null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbValues, CompactBytesOffOrNullReadsNumberArrays) {
  // Both values must act as if the flag had not been sent.
  for (const Json& flag : {Json(false), Json(nullptr)}) {
    Json args = stmt(path_, "SELECT x'0102' AS v");
    args["compactBytes"] = flag;
    EXPECT_EQ(ok("db_query", args), Json::parse(R"([{"v":[1,2]}])")) << flag.dump();
  }
}

TEST_F(DbValues, CompactBytesMustBeABoolean) {
  Json args = stmt(path_, "SELECT 1 AS v");
  args["compactBytes"] = "yes";
  // A result of 0 from rfind with start position 0 means the message begins with this text; what
  // follows it is left open.
  EXPECT_EQ(
      error("db_query", args).rfind("invalid args `compactBytes` for command `db_query`: ", 0), 0u);
}

TEST_F(DbValues, EveryByteSurvivesARoundTrip) {
  Json bytes = Json::array();
  for (int i = 0; i < 256; ++i) bytes.push_back(i);
  ok("db_exec", stmt(path_, "CREATE TABLE b(data BLOB)"));
  // The extra array makes all 256 numbers one parameter. Passed directly, they would count as 256
  // parameters for a single placeholder.
  ok("db_exec", stmt(path_, "INSERT INTO b VALUES (?)", Json::array({bytes})));
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT data FROM b")), Json::array({{{"data", bytes}}}));
}

TEST_F(DbValues, TaggedBytesThatAreNotBase64FailTheStatementAndStoreNothing) {
  ok("db_exec", stmt(path_, "CREATE TABLE b(data BLOB)"));
  // In order: a length that is not a multiple of four, data after the padding, a character outside
  // the alphabet, and unused low bits that are not zero. In "AB==" the B carries a 1 in bits that
  // belong to no byte, so a lenient decoder would accept it as the byte 0.
  for (const char* text : {"AAH", "AA=A", "AA\u00e9=", "AB=="}) {
    const Json params = Json::array({{{"__bytes", text}}});
    EXPECT_EQ(error("db_exec", stmt(path_, "INSERT INTO b VALUES (?)", params))
                  .rfind("invalid base64 in a byte parameter: ", 0),
              0u)
        << text;
  }
  // No row at all may exist, not even one holding NULL or the undecoded text.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT count(*) AS n FROM b")),
            Json::parse(R"([{"n":0}])"));
}

TEST_F(DbValues, RowsKeepSqlitesOrderAndALaterColumnOfTheSameNameWins) {
  ok("db_exec_batch", {{"path", path_},
                       {"sql",
                        "CREATE TABLE r(n); INSERT INTO r VALUES (3); INSERT INTO r VALUES (1);"
                        "INSERT INTO r VALUES (2);"}});
  // A row is a JSON object with one value per key, so n * 10 replaces n and the row with 3 reads
  // 30. Both columns sort alike, so the result does not depend on which n the ORDER BY picks.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT n, n * 10 AS n FROM r ORDER BY n DESC")),
            Json::parse(R"([{"n":30},{"n":20},{"n":10}])"));
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT n AS first, 'x' AS first FROM r WHERE n = 1")),
            Json::parse(R"([{"first":"x"}])"));
}

TEST_F(DbValues, ParametersBindInPlaceholderOrder) {
  // A bare ? takes the number after the largest one used so far, here 3. The numbered ones pick
  // their value by number and not by position, so ?2 reads the 2 although it comes first in the
  // text.
  EXPECT_EQ(ok("db_query", stmt(path_, "SELECT ?2 AS b, ?1 AS a, ? AS c", Json::parse("[1,2,3]"))),
            Json::parse(R"([{"a":1,"b":2,"c":3}])"));
}

}  // namespace
}  // namespace corvanta::testing
