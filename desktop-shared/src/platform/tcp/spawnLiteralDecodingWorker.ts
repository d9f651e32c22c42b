import type { DecodingWorker } from "./workerLiteralAssembly";

/** The page's literal decoding worker, bundled with the page's assets. */
export const spawnLiteralDecodingWorker = (): DecodingWorker =>
  new Worker(new URL("./literalDecodingWorker.ts", import.meta.url), {
    type: "module",
    name: "literal-decoding",
  });
