#pragma once

#include <string>
#include <string_view>

namespace corvanta::sqlite {

// SQLCipher's raw-key literal: x'<64 hexadecimal digits>' (67 characters),
// taken as a 256-bit key with no passphrase derivation.
bool isKeyLiteral(std::string_view key);

// Overwrites the text before it is released, so the key does not linger in
// freed memory longer than needed.
void wipe(std::string& secret);

}  // namespace corvanta::sqlite
