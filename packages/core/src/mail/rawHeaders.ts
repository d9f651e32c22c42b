/**
 * Trace headers that relays prepend: the topmost one is written by our own
 * receiving server, the ones below it may come from the sender, so only the
 * first counts.
 */
const FIRST_VALUE_WINS = new Set(["authentication-results", "return-path"]);

/**
 * A raw header block as lower-case name to value. Folded lines are unfolded
 * with one space; a repeated header keeps its last value, except the trace
 * headers above, which keep their first.
 */
export function parseRawHeaderBlock(block: string): Record<string, string> {
  const headers = new Map<string, string>();
  let current: string | null = null;
  for (const line of block.split(/\r?\n/)) {
    // The block ends at the first empty line; what follows is a body.
    if (line === "") break;
    if (line.startsWith(" ") || line.startsWith("\t")) {
      if (current !== null) headers.set(current, `${headers.get(current) ?? ""} ${line.trim()}`.trim());
      continue;
    }
    const colon = line.indexOf(":");
    if (colon <= 0) {
      current = null;
      continue;
    }
    const name = line.slice(0, colon).trim().toLowerCase();
    if (FIRST_VALUE_WINS.has(name) && headers.has(name)) {
      // A later copy and its folded lines are skipped.
      current = null;
      continue;
    }
    current = name;
    headers.set(current, line.slice(colon + 1).trim());
  }
  // Entries, not assignments: a header named "__proto__" stays an ordinary key.
  return Object.fromEntries(headers);
}
