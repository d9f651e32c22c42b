import { argon2id } from "hash-wasm";

import {
  SECURE_SEND_ARGON2,
  scriptArgon2id,
  type Argon2idDerivation,
} from "@corvanta/core/features/secureSend/secureSendCrypto";

/**
 * The Secure Send Argon2id compiled to WebAssembly: the same key as the
 * script one in a fraction of its time. Only the sealing worker runs it; the
 * window's policy does not let the page compile code.
 */
export const wasmArgon2id: Argon2idDerivation = (password, salt) =>
  // The library refuses an empty password, which Argon2 itself allows: that
  // one keeps the script derivation, so every password seals as before.
  password.length === 0
    ? scriptArgon2id(password, salt)
    : argon2id({
        password,
        salt,
        iterations: SECURE_SEND_ARGON2.t,
        memorySize: SECURE_SEND_ARGON2.m,
        parallelism: SECURE_SEND_ARGON2.p,
        hashLength: SECURE_SEND_ARGON2.dkLen,
        outputType: "binary",
      });
