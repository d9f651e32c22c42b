#pragma once

#include <optional>
#include <string>

namespace corvanta::platform {

// What reading one text value of the current user's registry gave.
struct RegistryRead {
  enum class Outcome {
    Value,       // `text` holds the value
    Missing,     // no such key or value
    OpenFailed,  // the key could not be opened; `text` says why
    ReadFailed,  // the value could not be read; `text` says why
  };
  Outcome outcome;
  std::string text;
};

// The current user's registry as the application uses it: text values under
// backslash-separated key paths; the empty value name is the key's default
// value. Errors are the system's text.
class Registry {
 public:
  virtual ~Registry() = default;

  virtual RegistryRead readText(const std::string& key, const std::string& name) const = 0;
  // Creates the key when missing.
  virtual std::optional<std::string> writeText(const std::string& key, const std::string& name,
                                               const std::string& data) = 0;
  // A missing value is success.
  virtual std::optional<std::string> deleteValue(const std::string& key,
                                                 const std::string& name) = 0;
};

}  // namespace corvanta::platform
