const ENTITIES: Record<string, string> = {
  "&amp;": "&",
  "&lt;": "<",
  "&gt;": ">",
  "&quot;": '"',
  "&#39;": "'",
  "&#x27;": "'",
};

/**
 * The five entities mail bodies use in attribute values, decoded in one
 * pass: a decoded "&" never starts another entity ("&amp;lt;" is "&lt;").
 */
export function decodeHtmlAttribute(value: string): string {
  return value.replace(
    /&(?:amp|lt|gt|quot|#39|#x27);/gi,
    (entity) => ENTITIES[entity.toLowerCase()] ?? entity,
  );
}

/** A value written back inside double quotes. */
export function escapeHtmlAttribute(value: string): string {
  return value.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
}

/** The lower-cased scheme of a URL ("https:"), or "" when it has none. */
export function urlScheme(url: string): string {
  return /^\s*([a-z][a-z0-9+.-]*:)/i.exec(url)?.[1]?.toLowerCase() ?? "";
}

export const isHttpUrl = (url: string) => {
  const scheme = urlScheme(url);
  return scheme === "http:" || scheme === "https:";
};

/** One `srcset` candidate: its URL and the descriptor after it ("2x", "300w" or ""). */
export interface SrcsetCandidate {
  url: string;
  descriptor: string;
}

/**
 * Candidates as the HTML standard reads a `srcset`: a URL is a run without
 * blanks (so a `data:` URL keeps its comma), commas separate candidates
 * only between them, and a comma inside parentheses belongs to a descriptor.
 */
export function parseSrcset(value: string): SrcsetCandidate[] {
  const candidates: SrcsetCandidate[] = [];
  let at = 0;
  const blankOrComma = /[\s,]/;
  while (at < value.length) {
    while (at < value.length && blankOrComma.test(value.charAt(at))) at++;
    if (at >= value.length) break;
    let end = at;
    while (end < value.length && !/\s/.test(value.charAt(end))) end++;
    let url = value.slice(at, end);
    at = end;
    if (url.endsWith(",")) {
      candidates.push({ url: url.replace(/,+$/, ""), descriptor: "" });
      continue;
    }
    let descriptor = "";
    let depth = 0;
    for (; at < value.length; at++) {
      const c = value.charAt(at);
      if (c === "(") depth++;
      else if (c === ")") depth = Math.max(0, depth - 1);
      else if (c === "," && depth === 0) break;
      descriptor += c;
    }
    at++;
    url = url.trim();
    if (url) candidates.push({ url, descriptor: descriptor.trim().replace(/\s+/g, " ") });
  }
  return candidates;
}

export function formatSrcset(candidates: readonly SrcsetCandidate[]): string {
  return candidates.map(({ url, descriptor }) => (descriptor ? `${url} ${descriptor}` : url)).join(", ");
}
