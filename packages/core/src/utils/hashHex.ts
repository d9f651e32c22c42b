import { sha1 } from "@noble/hashes/legacy.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";

// Synchronous on purpose: ids are derived inside pure normalisers, where the
// platform's promise-based digest cannot be awaited.

/** Lower-case hex SHA-256: the key of stored blobs. */
export function sha256Hex(bytes: Uint8Array): string {
  return bytesToHex(sha256(bytes));
}

/** Lower-case hex SHA-1, for ids that must stay as they were first derived; not for security. */
export function sha1Hex(bytes: Uint8Array): string {
  return bytesToHex(sha1(bytes));
}
