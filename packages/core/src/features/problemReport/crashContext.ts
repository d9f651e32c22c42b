const UNCLEAN_SHUTDOWN_MARKER = "DID NOT SHUT DOWN CLEANLY";
const HOUR_MS = 3_600_000;
// A clock a little behind the crash log's writer still counts the crash as recent.
const FUTURE_TOLERANCE_MS = 60_000;

/** The time of the last unclean-shutdown line of a crash log, as ISO text. */
export function parseLastUncleanShutdown(text: string): string | null {
  let last: string | null = null;
  for (const line of text.split(/\r?\n/)) {
    if (!line.includes(UNCLEAN_SHUTDOWN_MARKER)) continue;
    const at = Date.parse(line.split(" ", 1)[0] ?? "");
    if (!Number.isNaN(at)) last = new Date(at).toISOString();
  }
  return last;
}

export function isRecentCrash(detectedAt: string | null, nowMs: number, windowHours = 48): boolean {
  if (detectedAt === null) return false;
  const at = Date.parse(detectedAt);
  if (Number.isNaN(at)) return false;
  return nowMs - at <= windowHours * HOUR_MS && at - nowMs <= FUTURE_TOLERANCE_MS;
}
