#include "page_cipher.h"

#include "sqlcipher_provider.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace corvanta::sqlite {

namespace {

// SQLCipher's keys are 32 bytes; anything longer takes the stock path.
constexpr int kMaxKeyBytes = 64;

const char* digestName(int algorithm) {
  switch (algorithm) {
    case kHmacSha1:
      return "SHA1";
    case kHmacSha256:
      return "SHA256";
    case kHmacSha512:
      return "SHA512";
    default:
      return nullptr;
  }
}

// The stock functions, for what this provider does not take over.
sqlcipher_provider stock{};
EVP_MAC* hmacAlgorithm = nullptr;
EVP_CIPHER* aes256Cbc = nullptr;

struct KeyCopy {
  int size = 0;
  std::array<unsigned char, kMaxKeyBytes> bytes{};

  bool holds(const unsigned char* key, int keySize) const {
    return size == keySize && CRYPTO_memcmp(bytes.data(), key, static_cast<size_t>(size)) == 0;
  }
  void take(const unsigned char* key, int keySize) {
    size = keySize;
    std::memcpy(bytes.data(), key, static_cast<size_t>(keySize));
  }
};

struct FreeMac {
  void operator()(EVP_MAC_CTX* mac) const { EVP_MAC_CTX_free(mac); }
};
struct FreeCipher {
  void operator()(EVP_CIPHER_CTX* cipher) const { EVP_CIPHER_CTX_free(cipher); }
};

// A context keyed with `key`, for one digest (a MAC) or one direction (a cipher).
template <typename Context, typename Free>
struct Slot {
  int kind = -1;
  KeyCopy key;
  std::unique_ptr<Context, Free> context;
};
using MacSlot = Slot<EVP_MAC_CTX, FreeMac>;
using CipherSlot = Slot<EVP_CIPHER_CTX, FreeCipher>;

// One connection's keyed contexts. A connection has a read and a write key
// (the same but while it changes its key), so two slots of each cover it;
// ciphers need a slot per key and direction. SQLCipher calls a connection's
// provider from one thread at a time; the lock keeps that an assumption
// that cannot corrupt the slots.
struct Contexts {
  std::mutex lock;
  std::array<MacSlot, 2> macs{};
  std::array<CipherSlot, 4> ciphers{};
  size_t nextMac = 0;
  size_t nextCipher = 0;
};

// The slot already keyed with `key` for `kind`, or null.
template <typename Kept, size_t N>
Kept* keptSlot(std::array<Kept, N>& slots, int kind, const unsigned char* key, int keySize) {
  for (auto& slot : slots)
    if (slot.context && slot.kind == kind && slot.key.holds(key, keySize)) return &slot;
  return nullptr;
}

// The oldest slot, emptied to be keyed afresh.
template <typename Kept, size_t N>
Kept& freedSlot(std::array<Kept, N>& slots, size_t& next) {
  Kept& slot = slots[next];
  next = (next + 1) % N;
  slot = Kept{};
  return slot;
}

// The MAC context keyed with `key` for `algorithm`, started afresh; null
// when OpenSSL fails.
EVP_MAC_CTX* macFor(Contexts& contexts, int algorithm, const unsigned char* key, int keySize) {
  if (MacSlot* kept = keptSlot(contexts.macs, algorithm, key, keySize)) {
    // A null key starts a new MAC under the key already set.
    return EVP_MAC_init(kept->context.get(), nullptr, 0, nullptr) == 1 ? kept->context.get()
                                                                       : nullptr;
  }
  MacSlot& slot = freedSlot(contexts.macs, contexts.nextMac);
  std::unique_ptr<EVP_MAC_CTX, FreeMac> mac(EVP_MAC_CTX_new(hmacAlgorithm));
  char* digest = const_cast<char*>(digestName(algorithm));
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_END};
  if (!mac || EVP_MAC_init(mac.get(), key, static_cast<size_t>(keySize), params) != 1)
    return nullptr;
  slot.kind = algorithm;
  slot.key.take(key, keySize);
  slot.context = std::move(mac);
  return slot.context.get();
}

// The cipher context keyed with `key` for `mode`, set to the page's IV.
EVP_CIPHER_CTX* cipherFor(Contexts& contexts, int mode, const unsigned char* key, int keySize,
                          const unsigned char* iv) {
  if (CipherSlot* kept = keptSlot(contexts.ciphers, mode, key, keySize)) {
    // A null key keeps the expanded key and takes the page's IV.
    return EVP_CipherInit_ex2(kept->context.get(), nullptr, nullptr, iv, mode, nullptr) == 1
               ? kept->context.get()
               : nullptr;
  }
  CipherSlot& slot = freedSlot(contexts.ciphers, contexts.nextCipher);
  std::unique_ptr<EVP_CIPHER_CTX, FreeCipher> cipher(EVP_CIPHER_CTX_new());
  if (!cipher || keySize != EVP_CIPHER_get_key_length(aes256Cbc) ||
      EVP_CipherInit_ex2(cipher.get(), aes256Cbc, key, iv, mode, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(cipher.get(), 0) != 1)
    return nullptr;
  slot.kind = mode;
  slot.key.take(key, keySize);
  slot.context = std::move(cipher);
  return slot.context.get();
}

int pageHmac(void* ctx, int algorithm, unsigned char* key, int keySize, unsigned char* in,
             int inSize, unsigned char* in2, int in2Size, unsigned char* out) {
  if (!ctx || keySize <= 0 || keySize > kMaxKeyBytes || !digestName(algorithm))
    return stock.hmac(ctx, algorithm, key, keySize, in, inSize, in2, in2Size, out);
  if (!in) return SQLITE_ERROR;
  auto& contexts = *static_cast<Contexts*>(ctx);
  std::lock_guard guard(contexts.lock);
  EVP_MAC_CTX* mac = macFor(contexts, algorithm, key, keySize);
  if (!mac || EVP_MAC_update(mac, in, static_cast<size_t>(inSize)) != 1) return SQLITE_ERROR;
  if (in2 && EVP_MAC_update(mac, in2, static_cast<size_t>(in2Size)) != 1) return SQLITE_ERROR;
  size_t written = 0;
  return EVP_MAC_final(mac, out, &written, EVP_MAC_CTX_get_mac_size(mac)) == 1 ? SQLITE_OK
                                                                               : SQLITE_ERROR;
}

int pageCipher(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv,
               unsigned char* in, int inSize, unsigned char* out) {
  if (!ctx || keySize <= 0 || keySize > kMaxKeyBytes || (mode != kEncrypt && mode != kDecrypt))
    return stock.cipher(ctx, mode, key, keySize, iv, in, inSize, out);
  auto& contexts = *static_cast<Contexts*>(ctx);
  std::lock_guard guard(contexts.lock);
  EVP_CIPHER_CTX* cipher = cipherFor(contexts, mode, key, keySize, iv);
  int updated = 0;
  int finished = 0;
  if (!cipher || EVP_CipherUpdate(cipher, out, &updated, in, inSize) != 1 ||
      EVP_CipherFinal_ex(cipher, out + updated, &finished) != 1)
    return SQLITE_ERROR;
  return updated + finished == inSize ? SQLITE_OK : SQLITE_ERROR;
}

// The contexts live in SQLCipher's own allocations, which it wipes when
// they are freed, as it does its keys; the OpenSSL contexts wipe theirs.
int contextsInit(void** ctx) {
  const int rc = stock.ctx_init(ctx);
  if (rc != SQLITE_OK) return rc;
  void* memory = sqlcipher_malloc(sizeof(Contexts));
  if (!memory) {
    stock.ctx_free(ctx);
    return SQLITE_NOMEM;
  }
  *ctx = new (memory) Contexts();
  return SQLITE_OK;
}

int contextsFree(void** ctx) {
  if (auto* contexts = static_cast<Contexts*>(*ctx)) {
    contexts->~Contexts();
    sqlcipher_free(contexts, sizeof(Contexts));
    *ctx = nullptr;
  }
  return stock.ctx_free(ctx);
}

void install() {
  hmacAlgorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  aes256Cbc = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  // Without them the stock provider stays, which computes the same.
  // SQLCipher's activation allocates mutexes while it holds SQLite's master
  // mutex, which before initialisation would initialise and take it again.
  if (!hmacAlgorithm || !aes256Cbc || sqlite3_initialize() != SQLITE_OK) return;
  sqlcipher_activate();
  sqlcipher_openssl_setup(&stock);
  auto* provider = static_cast<sqlcipher_provider*>(sqlcipher_malloc(sizeof(sqlcipher_provider)));
  if (!provider) return;
  *provider = stock;
  provider->hmac = pageHmac;
  provider->cipher = pageCipher;
  provider->ctx_init = contextsInit;
  provider->ctx_free = contextsFree;
  sqlcipher_register_provider(provider);
}

}  // namespace

void installPageCipher() {
  static std::once_flag once;
  std::call_once(once, install);
}

}  // namespace corvanta::sqlite
