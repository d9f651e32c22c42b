import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

import { describe, expect, it } from "vitest";

const dist = resolve(import.meta.dirname, "../dist");
const built = existsSync(resolve(dist, "index.html"));

/** The files the main page loads before it runs: its entry and the modules it preloads. */
function startUpFiles(): string[] {
  const html = readFileSync(resolve(dist, "index.html"), "utf8");
  return [...html.matchAll(/<(?:script type="module"|link rel="modulepreload")[^>]* (?:src|href)="\/([^"]+)"/g)]
    .map((match) => match[1] ?? "")
    .filter((file) => file.endsWith(".js"));
}

/** The source modules bundled into one built file, from its source map. */
function sourcesOf(file: string): string[] {
  const map = JSON.parse(readFileSync(resolve(dist, `${file}.map`), "utf8")) as { sources: string[] };
  return map.sources;
}

describe("the modules the main page evaluates at start-up", () => {
  it.skipIf(!built).each([
    // Builds AES lookup tables when evaluated; the first cipher call loads it.
    { what: "the AES ciphers", source: /@noble\/ciphers\/(esm\/)?aes\.js$/ },
    // Builds its compression tables when evaluated; the first support archive loads it.
    { what: "the zip writer", source: /\/fflate\// },
    { what: "the support archive", source: /supportLogArchive\.ts$/ },
    // Runs on its own thread, from a file of its own.
    { what: "the locale data warm-up", source: /localeDataWarmup\.worker\.ts$/ },
  ])("leave out $what", ({ source }) => {
    const files = startUpFiles();
    expect(files.length).toBeGreaterThan(3);
    const carried = files.flatMap((file) => sourcesOf(file).filter((path) => source.test(path)));
    expect(carried).toEqual([]);
  });

  it.skipIf(!built)("still include what they need: the registrations, the store and the inbox", () => {
    const sources = startUpFiles().flatMap(sourcesOf);
    for (const needed of [/registerPlatformServices\.ts$/, /stores\/inboxStore\.ts$/, /shells\/InboxShell\.tsx$/])
      expect(sources.some((path) => needed.test(path))).toBe(true);
  });
});
