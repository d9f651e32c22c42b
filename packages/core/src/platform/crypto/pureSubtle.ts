import { equalBytes } from "@noble/ciphers/utils.js";
import { hkdf } from "@noble/hashes/hkdf.js";
import { hmac } from "@noble/hashes/hmac.js";
import { sha1 } from "@noble/hashes/legacy.js";
import { sha256, sha384, sha512 } from "@noble/hashes/sha2.js";

import { nextTask } from "../../utils/nextTask";
import { type AesCiphers, loadAesCiphers } from "./aesCiphers";

// A restricted SubtleCrypto computed in pure code. What it does not do it
// refuses with "NotSupportedError", so callers fall back to their own code.

const HASHES = { "SHA-1": sha1, "SHA-256": sha256, "SHA-384": sha384, "SHA-512": sha512 } as const;
// A digest hashes this much between yields: the megabytes of an attachment
// would hold the page's thread for a tenth of a second or more at once.
const DIGEST_SLICE_BYTES = 1 << 20;
type HashName = keyof typeof HASHES;

const KEY_ALGORITHMS = ["AES-CBC", "AES-KW", "AES-GCM", "AES-CTR", "HMAC", "HKDF", "PBKDF2"] as const;
type KeyAlgorithmName = (typeof KEY_ALGORITHMS)[number];

type AlgorithmInput = string | { name: string; [field: string]: unknown };
type BytesInput = ArrayBuffer | ArrayBufferView;

function notSupported(what: string): Error {
  const text = `pure subtle: ${what} is not supported`;
  if (typeof DOMException === "function") return new DOMException(text, "NotSupportedError");
  return Object.assign(new Error(text), { name: "NotSupportedError" });
}

const nameOf = (algorithm: AlgorithmInput): string =>
  (typeof algorithm === "string" ? algorithm : algorithm.name).toUpperCase();

function field(algorithm: AlgorithmInput, key: string): unknown {
  return typeof algorithm === "string" ? undefined : algorithm[key];
}

function bytes(input: unknown, what: string): Uint8Array {
  if (input instanceof ArrayBuffer) return new Uint8Array(input.slice(0));
  if (ArrayBuffer.isView(input)) {
    return new Uint8Array(input.buffer.slice(input.byteOffset, input.byteOffset + input.byteLength));
  }
  throw new TypeError(`pure subtle: ${what} must be an ArrayBuffer or a view of one`);
}

const toBuffer = (data: Uint8Array): ArrayBuffer =>
  data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength) as ArrayBuffer;

function hashNamed(input: unknown, fallback?: HashName): HashName {
  if (input === undefined && fallback) return fallback;
  const name = nameOf(input as AlgorithmInput);
  if (!(name in HASHES)) throw notSupported(`hash ${name}`);
  return name as HashName;
}

/** A key imported in "raw" form; its bytes stay inside this module. */
class PureCryptoKey {
  readonly type = "secret";
  constructor(
    readonly algorithm: { name: KeyAlgorithmName; hash?: { name: HashName }; length?: number },
    readonly extractable: boolean,
    readonly usages: readonly string[],
    readonly material: Uint8Array,
  ) {}
}

function keyOf(key: unknown, expected: KeyAlgorithmName): Uint8Array {
  if (!(key instanceof PureCryptoKey)) throw notSupported("a key not imported through this facade");
  if (key.algorithm.name !== expected) {
    throw new TypeError(`pure subtle: key is for ${key.algorithm.name}, not ${expected}`);
  }
  return key.material;
}

function gcmCipher({ gcm }: AesCiphers, algorithm: AlgorithmInput, key: unknown) {
  const tagLength = field(algorithm, "tagLength");
  if (tagLength !== undefined && tagLength !== 128)
    throw notSupported(`AES-GCM tag length ${String(tagLength)}`);
  const aad = field(algorithm, "additionalData");
  return gcm(
    keyOf(key, "AES-GCM"),
    bytes(field(algorithm, "iv"), "iv"),
    aad === undefined ? undefined : bytes(aad, "additionalData"),
  );
}

function cipherFor(aes: AesCiphers, algorithm: AlgorithmInput, key: unknown) {
  switch (nameOf(algorithm)) {
    case "AES-CBC":
      return aes.cbc(keyOf(key, "AES-CBC"), bytes(field(algorithm, "iv"), "iv"));
    case "AES-GCM":
      return gcmCipher(aes, algorithm, key);
    default:
      throw notSupported(`encryption with ${nameOf(algorithm)}`);
  }
}

function hmacOf(algorithm: AlgorithmInput, key: unknown, data: BytesInput): Uint8Array {
  if (nameOf(algorithm) !== "HMAC") throw notSupported(`signing with ${nameOf(algorithm)}`);
  const material = keyOf(key, "HMAC");
  const hash = (key as PureCryptoKey).algorithm.hash?.name ?? "SHA-256";
  return hmac(HASHES[hash], material, bytes(data, "data"));
}

export class PureSubtle {
  async digest(algorithm: AlgorithmInput, data: BytesInput): Promise<ArrayBuffer> {
    const hash = HASHES[hashNamed(algorithm)].create();
    // A copy: the caller may change its buffer while the digest waits between slices.
    const input = bytes(data, "data");
    for (let at = 0; at < input.length; at += DIGEST_SLICE_BYTES) {
      if (at > 0) await nextTask();
      hash.update(input.subarray(at, at + DIGEST_SLICE_BYTES));
    }
    return toBuffer(hash.digest());
  }

  async importKey(
    format: string,
    keyData: BytesInput,
    algorithm: AlgorithmInput,
    extractable: boolean,
    usages: readonly string[],
  ): Promise<PureCryptoKey> {
    if (format !== "raw") throw notSupported(`key format ${format}`);
    const name = nameOf(algorithm) as KeyAlgorithmName;
    if (!KEY_ALGORITHMS.includes(name)) throw notSupported(`${name} keys`);
    const material = bytes(keyData, "keyData");
    if (name.startsWith("AES-") && ![16, 24, 32].includes(material.length)) {
      throw new TypeError(`pure subtle: AES key length ${material.length * 8} bits`);
    }
    const described: PureCryptoKey["algorithm"] = { name };
    if (name === "HMAC") described.hash = { name: hashNamed(field(algorithm, "hash"), "SHA-256") };
    if (name.startsWith("AES-")) described.length = material.length * 8;
    return new PureCryptoKey(described, extractable, [...usages], material);
  }

  async exportKey(format: string, key: unknown): Promise<ArrayBuffer> {
    if (format !== "raw") throw notSupported(`key format ${format}`);
    if (!(key instanceof PureCryptoKey)) throw notSupported("a key not imported through this facade");
    return toBuffer(key.material);
  }

  async encrypt(algorithm: AlgorithmInput, key: unknown, data: BytesInput): Promise<ArrayBuffer> {
    return toBuffer(cipherFor(await loadAesCiphers(), algorithm, key).encrypt(bytes(data, "data")));
  }

  async decrypt(algorithm: AlgorithmInput, key: unknown, data: BytesInput): Promise<ArrayBuffer> {
    return toBuffer(cipherFor(await loadAesCiphers(), algorithm, key).decrypt(bytes(data, "data")));
  }

  async sign(algorithm: AlgorithmInput, key: unknown, data: BytesInput): Promise<ArrayBuffer> {
    return toBuffer(hmacOf(algorithm, key, data));
  }

  async verify(
    algorithm: AlgorithmInput,
    key: unknown,
    signature: BytesInput,
    data: BytesInput,
  ): Promise<boolean> {
    const expected = hmacOf(algorithm, key, data);
    const given = bytes(signature, "signature");
    // equalBytes compares in constant time once the lengths match.
    return given.length === expected.length && equalBytes(expected, given);
  }

  async deriveBits(algorithm: AlgorithmInput, baseKey: unknown, length: number): Promise<ArrayBuffer> {
    if (nameOf(algorithm) !== "HKDF") throw notSupported(`deriveBits with ${nameOf(algorithm)}`);
    if (!Number.isInteger(length) || length <= 0 || length % 8 !== 0) {
      throw new TypeError(`pure subtle: HKDF length ${length} is not a positive multiple of 8`);
    }
    const salt = field(algorithm, "salt");
    const info = field(algorithm, "info");
    return toBuffer(
      hkdf(
        HASHES[hashNamed(field(algorithm, "hash"))],
        keyOf(baseKey, "HKDF"),
        salt === undefined ? new Uint8Array() : bytes(salt, "salt"),
        info === undefined ? new Uint8Array() : bytes(info, "info"),
        length / 8,
      ),
    );
  }

  async wrapKey(
    format: string,
    key: unknown,
    wrappingKey: unknown,
    algorithm: AlgorithmInput,
  ): Promise<ArrayBuffer> {
    if (format !== "raw") throw notSupported(`key format ${format}`);
    if (nameOf(algorithm) !== "AES-KW") throw notSupported(`wrapping with ${nameOf(algorithm)}`);
    if (!(key instanceof PureCryptoKey)) throw notSupported("a key not imported through this facade");
    const { aeskw } = await loadAesCiphers();
    return toBuffer(aeskw(keyOf(wrappingKey, "AES-KW")).encrypt(key.material));
  }

  async unwrapKey(
    format: string,
    wrappedKey: BytesInput,
    unwrappingKey: unknown,
    algorithm: AlgorithmInput,
    unwrappedKeyAlgorithm: AlgorithmInput,
    extractable: boolean,
    usages: readonly string[],
  ): Promise<PureCryptoKey> {
    if (format !== "raw") throw notSupported(`key format ${format}`);
    if (nameOf(algorithm) !== "AES-KW") throw notSupported(`unwrapping with ${nameOf(algorithm)}`);
    const { aeskw } = await loadAesCiphers();
    const material = aeskw(keyOf(unwrappingKey, "AES-KW")).decrypt(bytes(wrappedKey, "wrappedKey"));
    return this.importKey("raw", material, unwrappedKeyAlgorithm, extractable, usages);
  }

  async deriveKey(): Promise<never> {
    throw notSupported("deriveKey");
  }

  async generateKey(): Promise<never> {
    throw notSupported("generateKey");
  }
}
