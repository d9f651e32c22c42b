#include "purge.h"

#include "keychain/chunked_secrets.h"
#include "keychain/keychain_commands.h"
#include "keychain/secret_service_store.h"
#include "platform/data_dir.h"
#include "platform/single_instance.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace corvanta {

void purge_local_data() {
  const std::filesystem::path dir = data_dir();
  if (!dir.is_absolute() || dir.filename() != "Corvanta") return;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void purge_secret_bag(keychain::CredentialStore& store) {
  // Errors are ignored: an unreachable store keeps the bag, as it would any
  // other credential.
  keychain::ChunkedSecrets(store).remove(keychain::kSecretBagName);
}

int run_purge() {
  platform::SingleInstance guard(platform::SingleInstance::defaultName(
      QStringLiteral("com.corvanta"), QString::fromStdString(data_dir().string())));
  if (guard.isRunning()) {
    std::fputs("Corvanta is running: quit it before purging local data. Nothing was deleted.\n",
               stderr);
    return 1;
  }
  // Holding the instance name while deleting makes a launch in the meantime
  // wait on this process rather than start on half-removed data.
  guard.listen(nullptr);
  purge_local_data();
  {
    // The credential store's jobs need an application object for their thread.
    int argc = 1;
    char name[] = "corvanta";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    keychain::SecretServiceStore store;
    purge_secret_bag(store);
  }
  return 0;
}

}  // namespace corvanta
