import { readdirSync } from "node:fs";
import { join } from "node:path";

import { buildPageBundle } from "./messageBodyBundle";

/** The sealing worker as the page build emitted it, by its path in the application's assets. */
export function shippedSealWorkerPath(): string {
  const assets = join(import.meta.dirname, "../../apps/windows/dist/assets");
  const file = readdirSync(assets).find(
    (name) => name.startsWith("secureSealWorker-") && name.endsWith(".js"),
  );
  if (!file) throw new Error("the page build has no sealing worker; run make host");
  return `/assets/${file}`;
}

/** The sealing modules as one script that defines `__cvSeal` when evaluated in the page. */
export function buildSecureSealBundle(minify = false): Promise<string> {
  return buildPageBundle(join(import.meta.dirname, "secureSealEntry.ts"), "__cvSeal", minify);
}
