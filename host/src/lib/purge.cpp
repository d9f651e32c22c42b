#include "purge.h"

#include "data_dir.h"
#include "platform/single_instance.h"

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
  return 0;
}

}  // namespace corvanta
