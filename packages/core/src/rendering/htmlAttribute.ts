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

export function parseSrcset(value: string): SrcsetCandidate[] {
  return value
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "")
    .map((part) => {
      const [url = "", ...rest] = part.split(/\s+/);
      return { url, descriptor: rest.join(" ") };
    });
}

export function formatSrcset(candidates: readonly SrcsetCandidate[]): string {
  return candidates.map(({ url, descriptor }) => (descriptor ? `${url} ${descriptor}` : url)).join(", ");
}
