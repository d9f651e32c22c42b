import type { SnippetSegment } from "./searchRows";

/**
 * Highlight markers handed to FTS5 snippet(): control characters no mail
 * text carries, so a literal "<b>" in a message cannot fake a highlight.
 */
export const SNIPPET_OPEN = "\u0002";
export const SNIPPET_CLOSE = "\u0003";

/** Alternating plain and highlighted runs, starting plain; empty runs dropped. */
export function snippetSegments(snippet: string): SnippetSegment[] {
  const segments: SnippetSegment[] = [];
  let highlighted = false;
  let start = 0;
  for (let i = 0; i <= snippet.length; i++) {
    const ch = snippet[i];
    if (i < snippet.length && ch !== SNIPPET_OPEN && ch !== SNIPPET_CLOSE) continue;
    if (i > start) segments.push({ text: snippet.slice(start, i), highlighted });
    if (ch === SNIPPET_OPEN) highlighted = true;
    else if (ch === SNIPPET_CLOSE) highlighted = false;
    start = i + 1;
  }
  return segments;
}
