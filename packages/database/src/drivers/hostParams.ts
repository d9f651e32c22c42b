import { bytesToBase64 } from "@corvanta/core/utils/base64";

import type { SqlValue } from "./types";

/** JSON keeps integers exact only within this range. */
const SAFE = BigInt(Number.MAX_SAFE_INTEGER);

/**
 * One parameter as it crosses the bridge; the host's binding rules apply from
 * there. Bytes travel in the host's compact form, base64 under one tag, which
 * it binds as the same BLOB a number array gives, at a fraction of the text.
 */
export function toHostParam(value: SqlValue): unknown {
  if (value === null) return null;
  if (typeof value === "bigint") return value >= -SAFE && value <= SAFE ? Number(value) : value.toString();
  if (value instanceof Uint8Array) return { __bytes: bytesToBase64(value) };
  if (typeof value === "number" && !Number.isFinite(value)) return null;
  return value;
}

export function toHostParams(params: readonly SqlValue[] | undefined): unknown[] {
  return (params ?? []).map(toHostParam);
}
