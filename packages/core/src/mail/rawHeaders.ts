/**
 * A raw header block as lower-case name to value. Folded lines are unfolded
 * with one space; a repeated header keeps its last value.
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
    current = line.slice(0, colon).trim().toLowerCase();
    headers.set(current, line.slice(colon + 1).trim());
  }
  // Entries, not assignments: a header named "__proto__" stays an ordinary key.
  return Object.fromEntries(headers);
}
