/*
 * Registers four synchronous commands through which a page reads, writes and deletes secrets. Each
 * handler shares ownership of the store, which therefore lives at least as long as the handlers,
 * and wraps it in a temporary ChunkedSecrets for the one call. An error text from that call
 * becomes a failed answer, and no state is kept here between calls.
 */
#include "keychain_commands.h"

#include "chunked_secrets.h"

namespace corvanta::keychain {

using shell::Answer;
using shell::CommandContext;
using shell::Mode;
using shell::params;

namespace {

Answer nullOr(const std::optional<std::string>& error) {
  return error ? Answer::failure(*error) : Answer::success();
}

}  // namespace

void addKeychainCommands(shell::CommandTable& table, std::shared_ptr<CredentialStore> store) {
  table.add("keychain_get", Mode::Sync, params<std::string>("account"),
            [store](CommandContext&, const std::string& account) {
              ChunkedSecrets::Read read = ChunkedSecrets(*store).get(account);
              if (read.error) return Answer::failure(*read.error);
              // An account with no secret is a success without a value, so the page can tell
              // absence from a store that failed.
              return read.value ? Answer::success(std::move(*read.value)) : Answer::success();
            });
  table.add("keychain_set", Mode::Sync, params<std::string, std::string>("account", "secret"),
            [store](CommandContext&, const std::string& account, const std::string& secret) {
              return nullOr(ChunkedSecrets(*store).set(account, secret));
            });
  table.add("keychain_remove", Mode::Sync, params<std::string>("account"),
            [store](CommandContext&, const std::string& account) {
              return nullOr(ChunkedSecrets(*store).remove(account));
            });
  table.add("keychain_remove_all", Mode::Sync, params<>(), [store](CommandContext&) {
    return nullOr(ChunkedSecrets(*store).remove(kSecretBagName));
  });
}

}  // namespace corvanta::keychain
