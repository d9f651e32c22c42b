/*
 * Checks the shape of a raw SQLCipher key literal and overwrites key text in place.
 */
#include "key_literal.h"

#include <cctype>

namespace corvanta::sqlite {

bool isKeyLiteral(std::string_view key) {
  if (key.size() != 67 || key[0] != 'x' || key[1] != '\'' || key[66] != '\'') return false;
  for (std::size_t i = 2; i < 66; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
  return true;
}

void wipe(std::string& secret) {
  // Volatile keeps the compiler from dropping these writes as dead stores.
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

}  // namespace corvanta::sqlite
