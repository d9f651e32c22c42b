import { useEffect } from "react";

import { startPdfRenderer } from "./pdfPages";
import { viewerKindOf } from "./previewModel";

/** How long a shown PDF waits at most for an idle moment before its renderer is started anyway. */
const START_WITHIN_MS = 2_000;

/**
 * Once a shown message carries a PDF, its renderer is started at the page's
 * next idle moment: loading the library and starting its thread is most of
 * a first PDF preview (some 150 ms), and the user is likely to open it.
 */
export function usePdfRendererAhead(contentTypes: readonly string[]): void {
  const carriesPdf = contentTypes.some((type) => viewerKindOf(type) === "pdf");
  useEffect(() => {
    if (!carriesPdf) return undefined;
    if (typeof requestIdleCallback !== "function") {
      startPdfRenderer();
      return undefined;
    }
    const idle = requestIdleCallback(startPdfRenderer, { timeout: START_WITHIN_MS });
    return () => cancelIdleCallback(idle);
  }, [carriesPdf]);
}
