#pragma once

#include "registry.h"

#include <QString>

namespace corvanta::platform {

// The registry kept in an INI file: one group per key path, one entry per
// value. Every call reads or writes the file, so separate instances over one
// file agree.
class IniRegistry : public Registry {
 public:
  explicit IniRegistry(QString file);

  RegistryRead readText(const std::string& key, const std::string& name) const override;
  std::optional<std::string> writeText(const std::string& key, const std::string& name,
                                       const std::string& data) override;
  std::optional<std::string> deleteValue(const std::string& key, const std::string& name) override;

  const QString& file() const { return file_; }

 private:
  QString file_;
};

// The user's registry file, "registry.ini" in the application's folder under
// the user's configuration folder.
QString userRegistryFile();

}  // namespace corvanta::platform
