import type { SqlValue } from "./types";

/** JSON keeps integers exact only within this range. */
const SAFE = BigInt(Number.MAX_SAFE_INTEGER);

/** One parameter as it crosses the bridge; the host's binding rules apply from there. */
export function toHostParam(value: SqlValue): unknown {
  if (value === null) return null;
  if (typeof value === "bigint") return value >= -SAFE && value <= SAFE ? Number(value) : value.toString();
  if (value instanceof Uint8Array) return Array.from(value);
  if (typeof value === "number" && !Number.isFinite(value)) return null;
  return value;
}

export function toHostParams(params: readonly SqlValue[] | undefined): unknown[] {
  return (params ?? []).map(toHostParam);
}
