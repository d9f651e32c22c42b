import { allowListDisplayHtml } from "./allowListSanitizer";
import { purifyDisplayHtml } from "./purifySanitizer";
import { cutScripts } from "./sanitizeRules";
import { emptyCounts, isBlockingEnforced, type SanitizeOptions, type SanitizeResult } from "./sanitizeTypes";

export type { SanitizeOptions, SanitizeResult, StrippedCounts } from "./sanitizeTypes";

/**
 * The display sanitiser, run on a resolved body right before the frame
 * document is built. It never throws: when the parser-based sanitiser
 * cannot run, the allow-list one does, and without either the body is empty.
 */
export function sanitizeHtml(rawHtml: string, options: SanitizeOptions): SanitizeResult {
  if (!rawHtml) return { html: "", stripped: emptyCounts() };
  const blocking = isBlockingEnforced(options);
  for (const sanitizer of [purifyDisplayHtml, allowListDisplayHtml]) {
    try {
      const result = sanitizer(rawHtml, blocking);
      return { html: cutScripts(result.html), stripped: result.stripped };
    } catch {
      // The next sanitiser takes over.
    }
  }
  console.error("[htmlSanitize] no sanitizer available — returning empty HTML");
  return { html: "", stripped: emptyCounts() };
}
