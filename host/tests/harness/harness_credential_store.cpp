/*
 * Picks the store by trying the variable's value in turn as unset or empty, as one exact name and
 * against a table of prefixes; a value that matches none of them ends in `error` and a null
 * pointer.
 */
#include "harness/harness_credential_store.h"

#include "keychain/file_credential_store.h"
#include "keychain/secret_service_store.h"
#include "platform/data_dir.h"

#include <cstdlib>
#include <string_view>

namespace corvanta::testing {

using keychain::FileCredentialStore;

std::shared_ptr<keychain::CredentialStore> harnessCredentialStore(std::string& error) {
  const char* option = std::getenv("CORVANTA_HARNESS_CREDENTIAL_STORE");
  if (option == nullptr || *option == '\0')
    return std::make_shared<FileCredentialStore>(data_dir().parent_path() / "credentials.json");
  const std::string_view value(option);
  if (value == "secret-service") return std::make_shared<keychain::SecretServiceStore>();
  struct FileMode {
    std::string_view prefix;
    FileCredentialStore::Mode mode;
  };
  for (const FileMode& file : {FileMode{"file:", FileCredentialStore::Mode::Normal},
                               FileMode{"file-readonly:", FileCredentialStore::Mode::ReadOnly},
                               FileMode{"file-locked:", FileCredentialStore::Mode::Locked}}) {
    // substr stops at the value's end, so a shorter value just fails to match. The prefixes carry
    // their colon: "file-locked:/tmp/c" is no "file:", its fifth character being '-'.
    if (value.substr(0, file.prefix.size()) == file.prefix)
      return std::make_shared<FileCredentialStore>(std::string(value.substr(file.prefix.size())),
                                                   file.mode);
  }
  error = "unknown CORVANTA_HARNESS_CREDENTIAL_STORE value: " + std::string(value);
  return nullptr;
}

}  // namespace corvanta::testing
