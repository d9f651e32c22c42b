/*
 * Stores blobs in an encrypted test database and asks db_image_url for the first column of a
 * query, expecting either a URL to the image or null. A URL is bound to the window that asked:
 * ServedImages admits that window alone, and then hands out the bytes once. Rows that hold no
 * raster image give null and leave nothing on offer, while failing queries report errors like the
 * other commands.
 */
#include "shell/served_images.h"
#include "sqlite/db_fixture.h"

#include <QByteArray>
#include <QUrl>

#include <string>

namespace corvanta::testing {
namespace {

// The signature and 10 MiB of filler, 10485768 bytes in all: enough for a type check by signature,
// though not a picture that decodes, and large enough to show up a cut-off transfer.
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(10 * 1024 * 1024, '\x5a');

class DbImageUrlTest : public DbFixture {
 protected:
  // The member initializer of served_ runs before this body, so the app state gets the same object
  // that the tests inspect.
  DbImageUrlTest() { app_.state().manage(served_); }

  void SetUp() override {
    path_ = pathOf("images.db");
    ok("db_open", openArgs(path_));
    ok("db_exec", stmt(path_, "CREATE TABLE blobs (id TEXT PRIMARY KEY, bytes BLOB)"));
  }

  void store(const std::string& id, const QByteArray& bytes) {
    ok("db_exec", stmt(path_, "INSERT INTO blobs VALUES (?, ?)",
                       {id, {{"__bytes", bytes.toBase64().toStdString()}}}));
  }

  shell::Json imageUrl(const std::string& sql, shell::Json params, const std::string& window) {
    return ok("db_image_url", stmt(path_, sql, std::move(params)), window);
  }

  std::shared_ptr<shell::ServedImages> served_ = std::make_shared<shell::ServedImages>();
  std::string path_;
};

TEST_F(DbImageUrlTest, AStoredImageIsOfferedToTheCallingWindowWithItsBytesWhole) {
  store("photo", kPng);
  const shell::Json answer =
      imageUrl("SELECT bytes FROM blobs WHERE id = ?", {"photo"}, "calendar");
  ASSERT_TRUE(answer.is_string()) << answer.dump();
  const QUrl url(QString::fromStdString(answer.get<std::string>()));
  EXPECT_TRUE(shell::ServedImages::isServedUrl(url)) << answer.dump();

  EXPECT_FALSE(served_->admit("main", url));  // made for the calendar's page only
  ASSERT_TRUE(served_->admit("calendar", url));
  const auto image = served_->take(url);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->mimeType, "image/png");
  EXPECT_EQ(image->bytes, kPng);
  EXPECT_FALSE(served_->take(url).has_value());  // once
}

struct NoImageCase {
  const char* name;
  const char* sql;
};

class DbImageUrlNoImageTest : public DbImageUrlTest,
                              public ::testing::WithParamInterface<NoImageCase> {};

// Only bytes that are a raster image by their own signature are served: what
// a sender calls an image may be a document that would run in the app's origin.
TEST_P(DbImageUrlNoImageTest, AnswersNullAndOffersNothing) {
  // The valid image is stored for each case, so null must come from the row or column chosen and
  // not from a lack of images.
  store("photo", kPng);
  store("page", "<html><script>alert(1)</script></html>");
  store("drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>1</script></svg>");
  store("empty", "");
  EXPECT_EQ(imageUrl(GetParam().sql, shell::Json::array(), "main"), nullptr);
  EXPECT_EQ(served_->size(), 0u);
}

// NotTheFirstColumn selects the valid image second; the text id before it decides, so the answer
// is null.
INSTANTIATE_TEST_SUITE_P(
    Rows, DbImageUrlNoImageTest,
    ::testing::Values(NoImageCase{"NoRow", "SELECT bytes FROM blobs WHERE id = 'gone'"},
                      NoImageCase{"Html", "SELECT bytes FROM blobs WHERE id = 'page'"},
                      NoImageCase{"Svg", "SELECT bytes FROM blobs WHERE id = 'drawing'"},
                      NoImageCase{"EmptyBlob", "SELECT bytes FROM blobs WHERE id = 'empty'"},
                      NoImageCase{"Text", "SELECT 'iVBORw0KGgo=' AS bytes"},
                      NoImageCase{"Null", "SELECT NULL"},
                      NoImageCase{"NotTheFirstColumn",
                                  "SELECT id, bytes FROM blobs WHERE id = 'photo'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbImageUrlTest, FailsAsTheOtherDatabaseCommandsDo) {
  // A path that was never opened is reported by the command itself; a bad query passes on SQLite's
  // own text.
  EXPECT_EQ(error("db_image_url", stmt(pathOf("missing.db"), "SELECT 1")),
            "db_image_url: no open db at " + pathOf("missing.db"));
  EXPECT_EQ(error("db_image_url", stmt(path_, "SELECT bytes FROM nowhere")),
            "no such table: nowhere");
}

}  // namespace
}  // namespace corvanta::testing
