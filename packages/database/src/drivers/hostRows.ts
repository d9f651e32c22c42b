import { base64ToBytes } from "@corvanta/core/utils/base64";

import type { SqlRow } from "./types";

/** The host's compact form of a BLOB value, asked for with "compactBytes". */
interface TaggedBytes {
  __bytes: string;
}

function isTaggedBytes(value: unknown): value is TaggedBytes {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const keys = Object.keys(value);
  return keys.length === 1 && keys[0] === "__bytes" && typeof (value as TaggedBytes).__bytes === "string";
}

/**
 * Rows answered with "compactBytes": each tagged BLOB becomes its bytes, in
 * place (the answer is this call's own). Only objects are looked at, since a
 * column holds an object only for a BLOB.
 */
export function decodeTaggedBytes<T>(rows: T[]): T[] {
  for (const row of rows as SqlRow[]) {
    for (const key in row) {
      const value = row[key];
      if (typeof value === "object" && isTaggedBytes(value)) row[key] = base64ToBytes(value.__bytes);
    }
  }
  return rows;
}
