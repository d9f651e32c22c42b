/*
 * Builds a credential store of the requested kind, puts the keychain commands over it and runs
 * them as JSON calls through the command table. The file store lives in the fixture's own
 * temporary directory, while the Secret Service is shared with other runs, so accounts there need
 * the fixture's unique prefix. The constructor must finish first, because the helpers all go
 * through the table it fills.
 */
#include "keychain/store_fixture.h"

#include "keychain/file_credential_store.h"
#include "keychain/keychain_commands.h"
#include "keychain/secret_service_store.h"
#include "support/core_application.h"
#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace corvanta::testing {

std::string storeKindName(StoreKind kind) {
  return kind == StoreKind::File ? "FileStore" : "SecretService";
}

// An unset variable and an empty one both count as no session.
std::optional<std::string> secretServiceSession() {
  const char* session = std::getenv("CORVANTA_SECRET_SERVICE_TEST");
  if (session == nullptr || *session == '\0') return std::nullopt;
  return std::string(session);
}

KeychainFixture::KeychainFixture(StoreKind kind) {
  ensureCoreApplication();
  if (kind == StoreKind::File)
    store_ = std::make_shared<keychain::FileCredentialStore>(dir_.path() / "credentials.json");
  else
    store_ = std::make_shared<keychain::SecretServiceStore>(std::chrono::seconds(20));
  keychain::addKeychainCommands(table_, store_);
  // There is no current test when a fixture is built outside a running one, hence the fallback
  // name below. The clock ticks then keep repeated runs of the same test apart.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  prefix_ = std::string(test ? test->name() : "test") + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "/";
}

shell::Answer KeychainFixture::call(const std::string& command, const shell::Json& args) {
  RecordingApp app;
  return callCommand(table_, app, command, args.dump());
}

shell::Answer KeychainFixture::get(const std::string& account) {
  return call("keychain_get", {{"account", account}});
}

shell::Answer KeychainFixture::set(const std::string& account, const std::string& secret) {
  return call("keychain_set", {{"account", account}, {"secret", secret}});
}

shell::Answer KeychainFixture::remove(const std::string& account) {
  return call("keychain_remove", {{"account", account}});
}

shell::Answer KeychainFixture::removeAll() {
  return call("keychain_remove_all", shell::Json::object());
}

}  // namespace corvanta::testing
