#include "db_commands.h"

#include "db_state.h"
#include "shell/image_type.h"
#include "shell/served_images.h"
#include "shell/strict_base64.h"
#include "tx_statement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace corvanta {

namespace {

using shell::Answer;
using shell::CommandContext;
using shell::JsonList;
using shell::Mode;
using shell::params;
using sqlite::DbError;
using sqlite::DbState;

DbState& dbState(CommandContext& context) { return context.app.state().get<DbState>(); }

// Runs `work` and turns a database failure into the command's error answer.
template <typename Work>
Answer answering(Work&& work) {
  try {
    return Answer::success(work());
  } catch (const DbError& error) {
    return Answer::failure(error.what());
  }
}

shell::Json runTransaction(sqlite::Connection& connection, const sqlite::TxStatements& statements) {
  connection.executeControl("BEGIN DEFERRED");
  shell::Json results = shell::Json::array();
  try {
    for (const sqlite::TxStatement& statement : statements) {
      if (statement.kind == "query") {
        results.push_back(
            {{"kind", "query"}, {"rows", connection.queryRows(statement.sql, statement.params)}});
      } else {
        shell::Json result = connection.executeLogged(statement.sql, statement.params);
        result["kind"] = "exec";
        results.push_back(std::move(result));
      }
    }
    connection.executeControl("COMMIT");
  } catch (...) {
    connection.rollbackQuietly();
    throw;
  }
  return results;
}

const auto kQueryParams = params<std::string, std::string, JsonList, std::optional<bool>>(
    "path", "sql", "params", "compactBytes");

// "inTransaction" (optional): the statement belongs to a transaction of the
// calling window and runs only while that transaction is open.
DbState::Scope scopeOf(std::optional<bool> inTransaction) {
  return inTransaction.value_or(false) ? DbState::Scope::WindowTransaction : DbState::Scope::Any;
}

// A query's rows on the connection it is given, BLOBs in the asked form.
auto rowsOf(const std::string& sql, const JsonList& values, std::optional<bool> compactBytes) {
  const auto bytes =
      compactBytes.value_or(false) ? sqlite::BytesForm::Tagged : sqlite::BytesForm::Numbers;
  return [&sql, &values, bytes](sqlite::Connection& c) { return c.queryRows(sql, values, bytes); };
}

}  // namespace

void addDatabaseCommands(shell::CommandTable& table) {
  table.add("db_open", Mode::Serial,
            params<std::string, std::optional<std::string>>("path", "encryptionKey"),
            [](CommandContext& context, std::string path, std::optional<std::string> key) {
              return answering([&] {
                dbState(context).open(context.window, path, std::move(key));
                return shell::Json();
              });
            });

  table.add("db_exec", Mode::Serial,
            params<std::string, std::string, JsonList, std::optional<bool>>("path", "sql", "params",
                                                                            "inTransaction"),
            [](CommandContext& context, const std::string& path, const std::string& sql,
               const JsonList& values, std::optional<bool> inTransaction) {
              return answering([&] {
                return dbState(context).withConnection(
                    "db_exec", context.window, path,
                    [&](sqlite::Connection& c) { return c.executeLogged(sql, values); },
                    scopeOf(inTransaction));
              });
            });

  // "compactBytes" (optional): BLOB values answer as {"__bytes": "<base64>"},
  // the form the page's driver writes, instead of arrays of byte numbers.
  table.add("db_query", Mode::Serial,
            params<std::string, std::string, JsonList, std::optional<bool>, std::optional<bool>>(
                "path", "sql", "params", "compactBytes", "inTransaction"),
            [](CommandContext& context, const std::string& path, const std::string& sql,
               const JsonList& values, std::optional<bool> compactBytes,
               std::optional<bool> inTransaction) {
              return answering([&] {
                return dbState(context).withConnection("db_query", context.window, path,
                                                       rowsOf(sql, values, compactBytes),
                                                       scopeOf(inTransaction));
              });
            });

  // As db_query, on the file's reader connection and in a lane beside the
  // file's other calls: it sees what was last committed and never waits for
  // the file's statements or a transaction in progress. Only reads run there.
  table.add("db_query_committed", Mode::SerialAside, kQueryParams,
            [](CommandContext& context, const std::string& path, const std::string& sql,
               const JsonList& values, std::optional<bool> compactBytes) {
              return answering([&] {
                return dbState(context).withReader("db_query_committed", path,
                                                   rowsOf(sql, values, compactBytes));
              });
            });

  // The first column of the query's first row, when it holds a raster image,
  // as an address the calling window's page may load once, shortly: the
  // engine then reads the bytes itself, where as a value they would cross the
  // web channel as text. Null when there is no such image.
  table.add("db_image_url", Mode::Serial,
            params<std::string, std::string, JsonList>("path", "sql", "params"),
            [](CommandContext& context, const std::string& path, const std::string& sql,
               const JsonList& values) {
              return answering([&]() -> shell::Json {
                std::optional<QByteArray> bytes = dbState(context).withConnection(
                    "db_image_url", context.window, path,
                    [&](sqlite::Connection& c) { return c.queryFirstBlob(sql, values); });
                const std::optional<QByteArray> type =
                    bytes ? shell::rasterImageType(*bytes) : std::nullopt;
                if (!type) return nullptr;
                const QUrl url = context.app.state().get<shell::ServedImages>().offer(
                    context.window, {std::move(*bytes), *type});
                return url.toString().toStdString();
              });
            });

  // One slice of a large BLOB, written in place into a row that already holds
  // a BLOB of the value's full size, so the value never crosses the channel
  // as one message: "bytes" is the slice's standard base64, decoded once,
  // off the connection's lock, into the buffer SQLite copies into its pages.
  table.add("db_blob_write", Mode::Serial,
            params<std::string, std::string, std::string, std::int64_t, std::uint64_t, std::string,
                   std::optional<bool>>("path", "table", "column", "rowid", "offset", "bytes",
                                        "inTransaction"),
            [](CommandContext& context, const std::string& path, const std::string& blobTable,
               const std::string& column, std::int64_t rowid, std::uint64_t offset,
               const std::string& base64, std::optional<bool> inTransaction) {
              return answering([&] {
                auto decoded = shell::decodeStrictBase64(base64);
                if (const auto* cause = std::get_if<std::string>(&decoded))
                  throw DbError("db_blob_write: invalid base64: " + *cause);
                dbState(context).withConnection(
                    "db_blob_write", context.window, path,
                    [&](sqlite::Connection& c) {
                      c.writeBlobSlice(blobTable, column, rowid, offset,
                                       std::get<QByteArray>(decoded));
                    },
                    scopeOf(inTransaction));
                return shell::Json();
              });
            });

  table.add("db_exec_batch", Mode::Serial,
            params<std::string, std::string, std::optional<bool>>("path", "sql", "inTransaction"),
            [](CommandContext& context, const std::string& path, const std::string& sql,
               std::optional<bool> inTransaction) {
              return answering([&] {
                dbState(context).withConnection(
                    "db_exec_batch", context.window, path,
                    [&](sqlite::Connection& c) { c.executeBatch(sql); }, scopeOf(inTransaction));
                return shell::Json();
              });
            });

  table.add(
      "db_transaction", Mode::Serial,
      params<std::string, sqlite::TxStatements>("path", "statements"),
      [](CommandContext& context, const std::string& path, const sqlite::TxStatements& statements) {
        return answering([&] {
          return dbState(context).withConnection(
              "db_transaction", context.window, path,
              [&](sqlite::Connection& c) { return runTransaction(c, statements); });
        });
      });

  table.add("db_close", Mode::Serial, params<std::string>("path"),
            [](CommandContext& context, const std::string& path) {
              dbState(context).close(context.window, path);
              return Answer::success();
            });
}

}  // namespace corvanta
