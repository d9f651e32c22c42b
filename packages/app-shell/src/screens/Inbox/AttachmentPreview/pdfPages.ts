import type { PDFWorker } from "pdfjs-dist/legacy/build/pdf.mjs";
import workerUrl from "pdfjs-dist/legacy/build/pdf.worker.min.mjs?url";

import { loadPdfLibrary } from "./pdfLibrary";

export const PDF_MIN_WIDTH = 320;
export const PDF_MAX_WIDTH = 1100;
export const PDF_ASSUMED_WIDTH = 800;

/** A page's width on screen: the area less 32 px, within 320–1100 (800 when the area is unknown). */
export function pdfPageWidth(availableWidth: number | null): number {
  if (!availableWidth || availableWidth <= 0) return PDF_ASSUMED_WIDTH;
  return Math.min(PDF_MAX_WIDTH, Math.max(PDF_MIN_WIDTH, availableWidth - 32));
}

interface PdfModule {
  PDFWorker: typeof PDFWorker;
  GlobalWorkerOptions: { workerSrc: string };
}

let sharedWorker: PDFWorker | null = null;

/**
 * One renderer thread for every document: starting it loads and compiles a
 * megabyte of script, which each preview would otherwise wait for again. A
 * document's loading task does not end a worker it was handed.
 */
function rendererWorker(pdfjs: PdfModule): PDFWorker {
  if (!sharedWorker || sharedWorker.destroyed) {
    pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
    sharedWorker = new pdfjs.PDFWorker();
  }
  return sharedWorker;
}

/**
 * Loads the library and starts its renderer thread ahead of a first
 * document, which then need not wait for them; a failure here is met again
 * by that document.
 */
export function startPdfRenderer(): void {
  loadPdfLibrary()
    .then((pdfjs) => void rendererWorker(pdfjs))
    .catch(() => undefined);
}

export interface PdfRendering {
  /** Resolves once every page is drawn; rejects when the document cannot be read. */
  done: Promise<void>;
  /** Stops rendering and releases the document. */
  cancel(): void;
}

/**
 * Renders every page in order into its own canvas made by `addCanvas`. The
 * renderer's worker comes from the page's own assets, and the document may
 * run no code: no eval, no scripting, no XFA forms.
 */
export function renderPdfPages(
  bytes: Uint8Array,
  width: number,
  pixelRatio: number,
  addCanvas: (pageNumber: number) => HTMLCanvasElement,
): PdfRendering {
  let cancelled = false;
  let release: () => void = () => undefined;
  let currentTask: { cancel(): void } | null = null;
  const done = (async () => {
    const pdfjs = await loadPdfLibrary();
    const loading = pdfjs.getDocument({
      data: bytes.slice(),
      worker: rendererWorker(pdfjs),
      isEvalSupported: false,
      enableXfa: false,
    });
    release = () => void loading.destroy();
    if (cancelled) return release();
    const document = await loading.promise;
    for (let number = 1; number <= document.numPages && !cancelled; number++) {
      const page = await document.getPage(number);
      const natural = page.getViewport({ scale: 1 });
      const viewport = page.getViewport({ scale: (width / natural.width) * pixelRatio });
      const canvas = addCanvas(number);
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      canvas.style.width = `${width}px`;
      const task = page.render({ canvas, viewport });
      currentTask = task;
      await task.promise;
      currentTask = null;
    }
  })();
  return {
    done,
    cancel: () => {
      cancelled = true;
      currentTask?.cancel();
      release();
    },
  };
}
