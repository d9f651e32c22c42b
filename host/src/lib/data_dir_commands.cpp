#include "commands.h"
#include "data_file_name.h"
#include "file_removal.h"
#include "platform/data_dir.h"
#include "platform/utf8_path.h"
#include "sqlite/db_state.h"

#include <QByteArray>
#include <QStringDecoder>

namespace corvanta {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

bool isUtf8(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  [[maybe_unused]] const QString decoded =
      decoder(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

Answer dataPath(const std::string& filename) {
  // Only one entry of the folder may be named, so the page cannot be handed
  // a path elsewhere to open as a database.
  if (!filename.empty() && !is_plain_data_file_name(filename))
    return Answer::failure("invalid data filename: " + filename);
  if (auto failure = create_data_dir()) return Answer::failure(*failure);
  const std::filesystem::path dir = data_dir();
  const std::string path = path_to_utf8(filename.empty() ? dir : dir / path_from_utf8(filename));
  if (!isUtf8(path)) return Answer::failure("non-UTF8 path: " + path);
  return Answer::success(path);
}

Answer deleteDatabaseSidecars(const shell::ManagedState& state, const std::string& filename) {
  if (!is_plain_data_file_name(filename))
    return Answer::failure("invalid database filename: " + filename);
  // Deleting the files of an open database would corrupt it under its
  // connection (and under the other page sharing it).
  if (state.has<sqlite::DbState>() &&
      state.get<sqlite::DbState>().isOpen((data_dir() / path_from_utf8(filename)).string()))
    return Answer::failure("delete_database_sidecars: " + filename +
                           " is open; close it before deleting its files");
  if (auto failure = create_data_dir()) return Answer::failure(*failure);
  const std::filesystem::path dir = data_dir();
  std::optional<std::string> firstFailure;
  // Every removal is attempted, so a stuck main file does not keep a stale
  // journal behind to be replayed into the next database of that name.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    auto failure = remove_file_if_present(dir / path_from_utf8(filename + suffix));
    if (failure && !firstFailure) firstFailure = std::move(failure);
  }
  if (firstFailure) return Answer::failure(*firstFailure);
  return Answer::success();
}

}  // namespace

void addDataDirCommands(shell::CommandTable& table) {
  table.add("corvanta_data_path", Mode::Sync, params<std::string>("filename"),
            [](CommandContext&, const std::string& filename) { return dataPath(filename); });
  table.add("delete_database_sidecars", Mode::Sync, params<std::string>("filename"),
            [](CommandContext& context, const std::string& filename) {
              return deleteDatabaseSidecars(context.app.state(), filename);
            });
}

}  // namespace corvanta
