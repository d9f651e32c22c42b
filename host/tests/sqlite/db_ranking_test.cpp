/*
 * Checks two SQL functions, bm25_for_length and docsize_tokens, against a small FTS5 table rebuilt
 * for each test. The built-in bm25 is the reference: given the length decoded from a row's own
 * doc_docsize record, or NULL, the custom score must equal the built-in one. Another test passes
 * invented lengths to show that they matter, and the last feeds docsize_tokens hand-written
 * records as well as one that FTS5 wrote.
 */
#include "sqlite/db_fixture.h"

namespace corvanta::testing {
namespace {

using shell::Json;

class RankingFunctions : public DbFixture {
 protected:
  void SetUp() override {
    ok("db_open", openArgs(path_));
    // The column order matters to the tests: the weights 1.0, 2.0, 1.5 apply to body, subject and
    // sender in turn.
    ok("db_exec", stmt(path_, "CREATE VIRTUAL TABLE doc USING fts5(body, subject, sender)"));
    const Json rows = Json::array({
        {"thanks for the report, the invoice is attached", "invoice", "ann"},
        {"thanks thanks thanks", "thanks", "bob"},
        {"a much longer body about the quarterly invoice and the report that follows it, "
         "with many more words than any other row here so its length counts",
         "quarterly report", "carol"},
        {"", "invoice overdue", "thanks dept"},
        {"meeting notes", "notes", "dan"},
        {"report report invoice", "", "erin"},
    });
    // Rows go in one at a time, so they get rowids 1 to 6 in list order; later tests pick out row
    // 2 by that number.
    for (const Json& row : rows)
      ok("db_exec", stmt(path_, "INSERT INTO doc(body, subject, sender) VALUES (?, ?, ?)", row));
  }

  // Each matching row's built-in score beside the given-length one.
  Json scores(const std::string& match, const std::string& weights, const std::string& length) {
    // A weights text brings its own leading comma, so "" gives bm25(doc) and ", 3.0" gives
    // bm25(doc, 3.0). The join is there so that length may be an expression over s.sz.
    return ok("db_query", stmt(path_,
                               "SELECT doc.rowid AS id, bm25(doc" + weights +
                                   ") AS expected, bm25_for_length(doc, " + length + weights +
                                   ") AS given FROM doc JOIN doc_docsize s ON s.id = doc.rowid "
                                   "WHERE doc MATCH ? ORDER BY doc.rowid",
                               {match}));
  }

  const std::string path_ = pathOf("corvanta-search.db");
};

TEST_F(RankingFunctions, AGivenLengthScoresAsTheBuiltInBm25) {
  for (const char* match :
       {"thanks", "invoice report", "invoice OR notes", "\"the report\"", "repo*",
        "invoice NOT thanks", "subject:invoice", "thanks report invoice"})
    for (const char* weights : {"", ", 1.0, 2.0, 1.5", ", 3.0"}) {
      const Json rows = scores(match, weights, "docsize_tokens(s.sz)");
      // With no rows the loop below would compare nothing and still pass.
      ASSERT_FALSE(rows.empty()) << match;
      for (const Json& row : rows)
        EXPECT_DOUBLE_EQ(row["given"].get<double>(), row["expected"].get<double>())
            << match << weights << " row " << row["id"];
    }
}

TEST_F(RankingFunctions, ANullLengthFallsBackToTheStoredOne) {
  for (const Json& row : scores("invoice report", ", 1.0, 2.0, 1.5", "NULL"))
    EXPECT_DOUBLE_EQ(row["given"].get<double>(), row["expected"].get<double>()) << row["id"];
}

TEST_F(RankingFunctions, TheLengthChangesTheScore) {
  // The length is what the caller says, not what is stored: a longer
  // document with the same hits scores lower (bm25 is negated, so higher).
  const Json rows = ok("db_query", stmt(path_,
                                        "SELECT bm25_for_length(doc, 3) AS shorter, "
                                        "bm25_for_length(doc, 300) AS longer FROM doc "
                                        "WHERE doc MATCH 'thanks' AND doc.rowid = 2"));
  EXPECT_LT(rows[0]["shorter"].get<double>(), rows[0]["longer"].get<double>());
}

struct DocsizeCase {
  const char* record;
  Json tokens;
};

TEST_F(RankingFunctions, DocsizeTokensSumsTheRecordsCounts) {
  // Each count is a varint: a byte with its high bit set continues into the next. In x'810102' the
  // first two bytes give 1 * 128 + 1 = 129, and adding 2 makes 131. A record that ends inside a
  // count gives NULL, even when an earlier count was complete, as in x'0381'.
  const std::vector<DocsizeCase> cases = {
      {"NULL", nullptr},  {"x''", 0},         {"x'000000'", 0},   {"x'0305'", 8},
      {"x'810102'", 131}, {"x'ff7f'", 16383}, {"x'81'", nullptr}, {"x'0381'", nullptr},
  };
  for (const DocsizeCase& c : cases)
    EXPECT_EQ(ok("db_query",
                 stmt(path_, std::string("SELECT docsize_tokens(") + c.record + ") AS n"))[0]["n"],
              c.tokens)
        << c.record;
  // And the records FTS5 writes: the three columns of the second row hold 3, 1 and 1 tokens.
  EXPECT_EQ(
      ok("db_query", stmt(path_, "SELECT docsize_tokens(sz) AS n FROM doc_docsize WHERE id = 2")),
      Json::parse(R"([{"n":5}])"));
}

}  // namespace
}  // namespace corvanta::testing
