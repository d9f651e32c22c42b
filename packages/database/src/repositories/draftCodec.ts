import { base64ToBytes, bytesToBase64 } from "@corvanta/core/utils/base64";

const BYTES_KEY = "__u8b64";

/**
 * JSON in which every byte array is an object {"__u8b64": base64}. Plain JSON
 * would turn the bytes into an object with numbered keys and no length, and
 * the attachment would be sent empty.
 */
export function encodeDraft(draft: unknown): string {
  return JSON.stringify(draft, (_key, value: unknown) =>
    value instanceof Uint8Array ? { [BYTES_KEY]: bytesToBase64(value) } : value,
  );
}

export function decodeDraft(text: string): unknown {
  return JSON.parse(text, (_key, value: unknown) => {
    if (value === null || typeof value !== "object" || Array.isArray(value)) return value;
    const keys = Object.keys(value);
    const encoded = (value as Record<string, unknown>)[BYTES_KEY];
    return keys.length === 1 && typeof encoded === "string" ? base64ToBytes(encoded) : value;
  });
}
