const SWING_FRACTION = 0.05;
const MIN_SWING_MS = 1_000;
const MAX_SWING_MS = 30_000;

/**
 * A schedule delay moved by up to ±5 % (at least 1 s, at most 30 s) so that
 * accounts and devices do not all wake together.
 */
export function jitterMs(baseMs: number, random: () => number = Math.random): number {
  if (!Number.isFinite(baseMs) || baseMs <= 0) return baseMs;
  const swing = Math.min(MAX_SWING_MS, Math.max(MIN_SWING_MS, baseMs * SWING_FRACTION));
  return Math.max(0, baseMs + (random() * 2 - 1) * swing);
}
