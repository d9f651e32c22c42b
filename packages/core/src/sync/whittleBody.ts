export interface WhittleResult {
  stripped: string;
  removed: { quotedLines: number; signatureLines: number; leadInLines: number };
}

export interface WhittleOptions {
  maxLength?: number;
}

const SIGNATURE_DELIMITERS = new Set(["--", "—"]);
const QUOTED = /^\s*>/;
const ATTRIBUTIONS = [
  /wrote\s*:\s*$/i,
  /^\s*on\b.*\b(?:wrote|said|replied)\s*:\s*$/i,
  /^\s*-{5,}\s*(?:forwarded|original) message\s*-{5,}\s*$/i,
  /^\s*begin forwarded message\s*:?\s*$/i,
];
const HEADER_LIKE = /^\s*(?:from|to|cc|sent|date|subject|reply-to):/i;

const isBlank = (line: string) => line.trim() === "";
const isAttribution = (line: string) => ATTRIBUTIONS.some((pattern) => pattern.test(line));

/** Quoted regions as [first, last] line indexes; one blank line between quoted lines is bridged. */
function quotedRegions(lines: readonly string[]): [number, number][] {
  const regions: [number, number][] = [];
  for (let at = 0; at < lines.length; at++) {
    if (!QUOTED.test(lines[at] ?? "")) continue;
    let end = at;
    for (let next = at + 1; next < lines.length; next++) {
      if (QUOTED.test(lines[next] ?? "")) end = next;
      else if (!(isBlank(lines[next] ?? "") && QUOTED.test(lines[next + 1] ?? ""))) break;
    }
    regions.push([at, end]);
    at = end;
  }
  return regions;
}

/** The first line of the lead-in above a quoted region, or null when there is none. */
function leadInStart(
  lines: readonly string[],
  regionStart: number,
  removed: ReadonlySet<number>,
): number | null {
  let at = regionStart - 1;
  for (let blanks = 0; at >= 0 && blanks < 2 && isBlank(lines[at] ?? ""); blanks++) at--;
  if (at >= 0 && !removed.has(at) && isAttribution(lines[at] ?? "")) return at;

  let top = regionStart - 1;
  if (top >= 0 && isBlank(lines[top] ?? "")) top--;
  let first = top + 1;
  while (first - 1 >= 0 && !removed.has(first - 1) && HEADER_LIKE.test(lines[first - 1] ?? "")) first--;
  return top - first + 1 >= 2 ? first : null;
}

/** The text cut at a word boundary to at most `maxLength` characters, with an ellipsis when cut. */
export function cutAtWord(text: string, maxLength: number | undefined): string {
  if (maxLength === undefined || text.length <= maxLength) return text;
  const head = text.slice(0, maxLength);
  const space = head.lastIndexOf(" ");
  return `${space > 0 ? head.slice(0, space) : head}…`;
}

/** A plain-text body reduced to the sender's own words: no quotes, attributions or signature. */
export function whittleBody(plaintext: string, options: WhittleOptions = {}): WhittleResult {
  const removed = { quotedLines: 0, signatureLines: 0, leadInLines: 0 };
  if (plaintext === "") return { stripped: "", removed };
  const normalised = plaintext.replace(/\r\n?/g, "\n");
  let lines = normalised.split("\n");

  const signature = lines.findIndex((line) => SIGNATURE_DELIMITERS.has(line.trimEnd()));
  if (signature >= 0) {
    removed.signatureLines = lines.length - signature;
    lines = lines.slice(0, signature);
  }

  const dropped = new Set<number>();
  for (const [start, end] of quotedRegions(lines)) {
    for (let at = start; at <= end; at++) {
      dropped.add(at);
      if (QUOTED.test(lines[at] ?? "")) removed.quotedLines++;
    }
    const lead = leadInStart(lines, start, dropped);
    if (lead === null) continue;
    for (let at = lead; at < start; at++) {
      dropped.add(at);
      if (!isBlank(lines[at] ?? "")) removed.leadInLines++;
    }
  }

  const kept = lines
    .filter((_, at) => !dropped.has(at))
    .join("\n")
    .replace(/\n(?:[ \t]*\n)+/g, "\n\n")
    .trim();
  const stripped = kept === "" && !isBlank(normalised) ? normalised.trim() : kept;
  return { stripped: cutAtWord(stripped, options.maxLength), removed };
}
