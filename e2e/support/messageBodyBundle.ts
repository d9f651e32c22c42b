import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { build } from "vite";

/**
 * The message-body modules bundled into one script and evaluated in the
 * application's own page, so they run in its real engine under its real
 * security policy (the inbox screens that mount them come later).
 */
export function buildMessageBodyBundle(): Promise<string> {
  return buildPageBundle(join(import.meta.dirname, "messageBodyEntry.ts"), "__cvBody");
}

/**
 * The modules of `entry` as one script that defines the global `name` when evaluated in the page;
 * minified as the page build is, for a benchmark.
 */
export async function buildPageBundle(entry: string, name: string, minify = false): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    build: { write: false, minify, lib: { entry, formats: ["iife"], name } },
  });
  const result = Array.isArray(output) ? output[0] : output;
  return (result as { output: { code: string }[] }).output[0]?.code ?? "";
}

export async function loadMessageBodyBundle(page: Page, bundle: string): Promise<void> {
  await page.evaluate(`${bundle}; window.__cvBody = __cvBody; undefined`);
}
