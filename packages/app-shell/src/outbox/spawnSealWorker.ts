import type { SealWorker } from "./workerSecureSealer";

/** The page's sealing worker, bundled with the page's assets. */
export const spawnSealWorker = (): SealWorker =>
  new Worker(new URL("./secureSealWorker.ts", import.meta.url), { type: "module", name: "secure-seal" });
