import { existsSync } from "node:fs";

import puppeteer, { type Browser } from "puppeteer-core";

/** Debian's chromium, as a plain browser with no shell around the page. */
export function chromiumPath(): string {
  const path = process.env.CORVANTA_CHROMIUM ?? "/usr/bin/chromium";
  if (!existsSync(path))
    throw new Error(`chromium not found at ${path}: scripts/install-deps.sh installs it`);
  return path;
}

export function launchPlainChromium(): Promise<Browser> {
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}
