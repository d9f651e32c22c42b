#pragma once

#include <string>

namespace corvanta::keychain {

// Every entry of the page's secrets lives under this one service name.
inline constexpr const char* kServiceName = "Corvanta Safe Storage";

// What reading one entry found. "Absent" is only ever the store's own
// no-entry answer; a locked, missing or refusing store is "Failed".
struct StoreRead {
  enum class Kind { Found, Absent, Failed };
  Kind kind;
  std::string text;  // the value when found, the store's error text when failed

  static StoreRead found(std::string value) { return {Kind::Found, std::move(value)}; }
  static StoreRead absent() { return {Kind::Absent, {}}; }
  static StoreRead failed(std::string error) { return {Kind::Failed, std::move(error)}; }
};

// What a write or a removal did. A removal of an entry that was not there is
// "Absent", so callers can tell it from a failure.
struct StoreChange {
  enum class Kind { Done, Absent, Failed };
  Kind kind;
  std::string error;

  static StoreChange done() { return {Kind::Done, {}}; }
  static StoreChange absent() { return {Kind::Absent, {}}; }
  static StoreChange failed(std::string error) { return {Kind::Failed, std::move(error)}; }
};

// One operating-system secret store, addressed by user name under
// kServiceName. Values are UTF-8 text. Implementations are used from one
// thread at a time.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual StoreRead read(const std::string& user) = 0;
  virtual StoreChange write(const std::string& user, const std::string& secret) = 0;
  virtual StoreChange remove(const std::string& user) = 0;
};

}  // namespace corvanta::keychain
