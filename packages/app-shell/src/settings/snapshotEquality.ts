import type { Binding } from "../shortcuts/bindingTypes";
import type { PersistedSettings } from "./snapshot";

const EMPTY: Readonly<Record<string, unknown>> = Object.freeze({});

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Lists element by element in order; objects by their key sets and values. */
function deepEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((item, index) => deepEqual(item, b[index]));
  }
  if (!isRecord(a) || !isRecord(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.hasOwn(b, key) && deepEqual(a[key], b[key]));
}

const MODIFIERS = ["cmd", "shift", "alt", "ctrl"] as const;

function bindingsEqual(a: readonly Binding[], b: readonly Binding[]): boolean {
  return (
    a.length === b.length &&
    a.every(
      (binding, index) =>
        binding.key === b[index]?.key &&
        MODIFIERS.every((mod) => Boolean(binding[mod]) === Boolean(b[index]?.[mod])),
    )
  );
}

interface StoredShortcuts {
  overrides?: Record<string, readonly Binding[] | null>;
  preset?: string;
}

/**
 * Per command: a missing modifier counts as false. A null override (the
 * command disabled) differs from an absent one (the default applies), so
 * disabling a command is written.
 */
function shortcutsEqual(a: StoredShortcuts | undefined, b: StoredShortcuts | undefined): boolean {
  if ((a?.preset ?? "corvanta") !== (b?.preset ?? "corvanta")) return false;
  const left = a?.overrides ?? {};
  const right = b?.overrides ?? {};
  const ids = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const id of ids) {
    const x = left[id];
    const y = right[id];
    if (x === undefined || y === undefined || x === null || y === null) {
      if (x !== y) return false;
    } else if (!bindingsEqual(x, y)) return false;
  }
  return true;
}

const MAPS_ABSENT_AS_EMPTY = new Set(["defaultCalendarAccountByEmailAccount", "calendarColorOverrides"]);

function fieldEqual(key: string, a: unknown, b: unknown): boolean {
  if (key === "shortcuts") return shortcutsEqual(a as StoredShortcuts, b as StoredShortcuts);
  if (key === "notifications") {
    const flag = (value: unknown) => isRecord(value) && value.instantSyncAndroid === true;
    return flag(a) === flag(b);
  }
  if (MAPS_ABSENT_AS_EMPTY.has(key)) return deepEqual(a ?? EMPTY, b ?? EMPTY);
  return deepEqual(a, b);
}

/** Whether two persisted snapshots hold the same settings, field by field. */
export function settingsSnapshotsEqual(a: PersistedSettings, b: PersistedSettings): boolean {
  for (const key of Object.keys(a)) if (!fieldEqual(key, a[key], b[key])) return false;
  for (const key of Object.keys(b))
    if (!Object.hasOwn(a, key) && !fieldEqual(key, undefined, b[key])) return false;
  return true;
}
