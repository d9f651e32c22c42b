#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace corvanta::shell {

// Process-wide tables registered before the event loop starts and shared by
// every command. Registration happens once at start-up; afterwards the map is
// only read, so lookups need no lock (each table guards its own contents).
class ManagedState {
 public:
  template <typename T>
  void manage(std::shared_ptr<T> value) {
    states_[std::type_index(typeid(T))] = std::move(value);
  }

  template <typename T>
  T& get() const {
    auto found = states_.find(std::type_index(typeid(T)));
    if (found == states_.end()) throw std::logic_error("managed state not registered");
    return *static_cast<T*>(found->second.get());
  }

  template <typename T>
  bool has() const {
    return states_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace corvanta::shell
