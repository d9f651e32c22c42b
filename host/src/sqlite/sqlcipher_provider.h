#pragma once

// SQLCipher's crypto provider interface, which its amalgamation defines
// without a public header: the table of functions every page's encryption
// and authentication goes through, and the calls that install one. The
// layout is that of the pinned amalgamation (4.5.5).

#include <sqlite3.h>

extern "C" {

struct sqlcipher_provider {
  int (*activate)(void* ctx);
  int (*deactivate)(void* ctx);
  const char* (*get_provider_name)(void* ctx);
  int (*add_random)(void* ctx, void* buffer, int length);
  int (*random)(void* ctx, void* buffer, int length);
  int (*hmac)(void* ctx, int algorithm, unsigned char* hmac_key, int key_sz, unsigned char* in,
              int in_sz, unsigned char* in2, int in2_sz, unsigned char* out);
  int (*kdf)(void* ctx, int algorithm, const unsigned char* pass, int pass_sz, unsigned char* salt,
             int salt_sz, int workfactor, int key_sz, unsigned char* key);
  int (*cipher)(void* ctx, int mode, unsigned char* key, int key_sz, unsigned char* iv,
                unsigned char* in, int in_sz, unsigned char* out);
  const char* (*get_cipher)(void* ctx);
  int (*get_key_sz)(void* ctx);
  int (*get_iv_sz)(void* ctx);
  int (*get_block_sz)(void* ctx);
  int (*get_hmac_sz)(void* ctx, int algorithm);
  int (*ctx_init)(void** ctx);
  int (*ctx_free)(void** ctx);
  int (*fips_status)(void* ctx);
  const char* (*get_provider_version)(void* ctx);
};

// Holds SQLCipher's shared state (its mutexes and the registered provider)
// until a matching deactivate; the last deactivate frees the provider.
void sqlcipher_activate(void);
void sqlcipher_deactivate(void);
// Takes `provider`, which must come from sqlcipher_malloc, and frees the one
// registered before; connections copy it when they attach their key.
int sqlcipher_register_provider(sqlcipher_provider* provider);
sqlcipher_provider* sqlcipher_get_provider(void);
// Fills `provider` with SQLCipher's own OpenSSL functions.
int sqlcipher_openssl_setup(sqlcipher_provider* provider);
void* sqlcipher_malloc(sqlite3_uint64 size);
void sqlcipher_free(void* memory, sqlite3_uint64 size);
}

namespace corvanta::sqlite {

// SQLCipher's names for its page MAC's digests and the cipher's directions.
constexpr int kHmacSha1 = 0;
constexpr int kHmacSha256 = 1;
constexpr int kHmacSha512 = 2;
constexpr int kDecrypt = 0;
constexpr int kEncrypt = 1;

}  // namespace corvanta::sqlite
