import type * as PdfModule from "pdfjs-dist/legacy/build/pdf.mjs";

type PdfLibrary = typeof PdfModule;

let loading: Promise<PdfLibrary> | null = null;

/**
 * The PDF library, loaded once, without the page-wide change its bundled
 * compatibility code makes: it replaces `JSON.parse` and `JSON.stringify`
 * with script versions (for additions to JSON this engine lacks, which
 * nothing here uses) many times slower than the engine's own, and every call
 * across the bridge is encoded and decoded with them. The engine's own are
 * put back as soon as the library has loaded.
 */
export function loadPdfLibrary(): Promise<PdfLibrary> {
  loading ??= (async () => {
    const { parse, stringify } = JSON;
    try {
      return await import("pdfjs-dist/legacy/build/pdf.mjs");
    } catch (error) {
      loading = null;
      throw error;
    } finally {
      Object.assign(JSON, { parse, stringify });
    }
  })();
  return loading;
}
