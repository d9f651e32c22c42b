#pragma once

#include <stdexcept>

namespace corvanta::sqlite {

// A database failure whose text is exactly what the page receives.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace corvanta::sqlite
