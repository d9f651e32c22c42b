import { sha1 } from "@noble/hashes/legacy.js";
import { sha256 } from "@noble/hashes/sha2.js";
import { bytesToHex } from "@noble/hashes/utils.js";

import { getNativeSubtle } from "../platform/crypto/installPureSubtle";

// Synchronous on purpose: ids are derived inside pure normalisers, where the
// platform's promise-based digest cannot be awaited.

/** Lower-case hex SHA-256: the key of stored blobs. */
export function sha256Hex(bytes: Uint8Array): string {
  return bytesToHex(sha256(bytes));
}

/**
 * As `sha256Hex`, by the platform's native digest where it has one: for the
 * megabytes of an attachment it is many times faster than hashing in script,
 * and it runs off the page's thread. The page's own digest is asked for, not
 * the pure-code facade that may stand in for `crypto.subtle`: the answer is
 * the same, only the facade's would hash on the page's thread.
 */
export async function sha256HexAsync(bytes: Uint8Array): Promise<string> {
  const subtle = getNativeSubtle();
  if (subtle) {
    try {
      return bytesToHex(new Uint8Array(await subtle.digest("SHA-256", bytes as Uint8Array<ArrayBuffer>)));
    } catch {
      // A platform that refuses these bytes: the script's digest gives the same answer.
    }
  }
  return sha256Hex(bytes);
}

/** Lower-case hex SHA-1, for ids that must stay as they were first derived; not for security. */
export function sha1Hex(bytes: Uint8Array): string {
  return bytesToHex(sha1(bytes));
}
