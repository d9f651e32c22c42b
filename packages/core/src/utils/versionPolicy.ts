export interface VersionPolicyEntry {
  minSupportedVersion?: string;
  latestVersion?: string;
  updateUrl?: string;
}
export type VersionVerdict = "block" | "nudge" | "ok";

const VERSION = /^\d+(?:\.\d+)*$/;

/** Compares dotted numeric versions; anything else (a pre-release suffix too) is null. */
export function compareSemver(a: string, b: string): -1 | 0 | 1 | null {
  const left = a.trim();
  const right = b.trim();
  if (!VERSION.test(left) || !VERSION.test(right)) return null;
  const x = left.split(".").map(Number);
  const y = right.split(".").map(Number);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const difference = (x[i] ?? 0) - (y[i] ?? 0);
    if (difference !== 0) return difference < 0 ? -1 : 1;
  }
  return 0;
}

/** An unreadable version never blocks or nudges: a bad policy must not lock users out. */
export function evaluateVersionPolicy(current: string, entry?: VersionPolicyEntry | null): VersionVerdict {
  if (!entry) return "ok";
  if (entry.minSupportedVersion && compareSemver(current, entry.minSupportedVersion) === -1) return "block";
  if (entry.latestVersion && compareSemver(current, entry.latestVersion) === -1) return "nudge";
  return "ok";
}
