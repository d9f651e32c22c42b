/*
 * Keeps all entries in one JSON object on disk and holds none in memory. Each operation first
 * checks the mode, then loads the whole file; a change edits the loaded object and saves it back
 * whole. Nothing here locks the file between load and save, so two overlapping changes could lose
 * one, and callers must use the store from one thread at a time.
 */
#include "file_credential_store.h"

#include "platform/utf8_path.h"
#include "platform/whole_file.h"

#include <QSaveFile>
#include <nlohmann/json.hpp>

#include <system_error>
#include <variant>

namespace corvanta::keychain {

namespace {

using Json = nlohmann::json;

constexpr const char* kLocked = "the credential store is locked";
constexpr const char* kReadOnly = "the credential store refuses writes";

// The entries, or the reason they cannot be read. A missing file is an empty
// store; an unreadable or damaged one is a failure, never "no entries".
std::variant<Json, std::string> load(const std::filesystem::path& path) {
  std::error_code error;
  // Only a definite "does not exist" counts as empty. If the check itself fails, the code goes on
  // to the read, which can report the reason.
  if (!std::filesystem::exists(path, error) && !error) return Json::object();
  std::string contents;
  if (auto failure = read_whole_file(path, contents)) return *failure;
  // With exceptions turned off, a parse error yields a discarded value. That is not an object, so
  // broken JSON and valid JSON of another type, such as an array, are refused alike.
  Json entries = Json::parse(contents, nullptr, false);
  if (!entries.is_object()) return std::string("the credential file is damaged");
  return entries;
}

// Rewrites the file whole through a temporary beside it, readable by the
// owner only.
std::optional<std::string> save(const std::filesystem::path& path, const Json& entries) {
  QSaveFile file(QString::fromStdString(path_to_utf8(path)));
  // Without the fallback, open fails when no temporary can be created, instead of writing over the
  // real file directly.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
  // Set before the content is written, so the secrets are not put into a file with wider
  // permissions.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const std::string text = entries.dump();
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
      static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return file.errorString().toStdString();
  }
  // Only commit replaces the real file; on any earlier return it keeps its old content.
  if (!file.commit()) return file.errorString().toStdString();
  return std::nullopt;
}

}  // namespace

FileCredentialStore::FileCredentialStore(std::filesystem::path path, Mode mode)
    : path_(std::move(path)), mode_(mode) {}

StoreRead FileCredentialStore::read(const std::string& user) {
  if (mode_ == Mode::Locked) return StoreRead::failed(kLocked);
  auto loaded = load(path_);
  if (auto* failure = std::get_if<std::string>(&loaded)) return StoreRead::failed(*failure);
  const Json& entries = std::get<Json>(loaded);
  auto found = entries.find(user);
  // An entry whose value is not a string is reported as absent, not as damage.
  if (found == entries.end() || !found->is_string()) return StoreRead::absent();
  return StoreRead::found(found->get<std::string>());
}

StoreChange FileCredentialStore::write(const std::string& user, const std::string& secret) {
  if (mode_ == Mode::Locked) return StoreChange::failed(kLocked);
  if (mode_ == Mode::ReadOnly) return StoreChange::failed(kReadOnly);
  auto loaded = load(path_);
  // A damaged file stops the write here, so it is not replaced by one holding only the new entry.
  if (auto* failure = std::get_if<std::string>(&loaded)) return StoreChange::failed(*failure);
  Json& entries = std::get<Json>(loaded);
  entries[user] = secret;
  if (auto failure = save(path_, entries)) return StoreChange::failed(*failure);
  return StoreChange::done();
}

StoreChange FileCredentialStore::remove(const std::string& user) {
  if (mode_ == Mode::Locked) return StoreChange::failed(kLocked);
  if (mode_ == Mode::ReadOnly) return StoreChange::failed(kReadOnly);
  auto loaded = load(path_);
  if (auto* failure = std::get_if<std::string>(&loaded)) return StoreChange::failed(*failure);
  Json& entries = std::get<Json>(loaded);
  // Returns before saving, so removing an unknown user neither rewrites the file nor creates a
  // missing one.
  if (entries.erase(user) == 0) return StoreChange::absent();
  if (auto failure = save(path_, entries)) return StoreChange::failed(*failure);
  return StoreChange::done();
}

}  // namespace corvanta::keychain
