import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

import { describe, expect, it } from "vitest";

import { type ChunkLinks, firstScreenChunks } from "./firstScreenPreload";

const chunk = (imports: string[] = [], dynamicImports: string[] = []): ChunkLinks => ({
  imports,
  dynamicImports,
});

describe("the first screen's preloads", () => {
  it.each([
    {
      name: "an entry without dynamic imports preloads nothing more",
      chunks: { "main.js": chunk(["shared.js"]), "shared.js": chunk() },
      preloads: [],
    },
    {
      name: "each dynamic import comes with what it imports, shared chunks once",
      chunks: {
        "main.js": chunk([], ["services.js", "app.js"]),
        "services.js": chunk(["store.js"]),
        "app.js": chunk(["store.js", "ui.js"]),
        "store.js": chunk(),
        "ui.js": chunk(),
      },
      preloads: ["services.js", "store.js", "app.js", "ui.js"],
    },
    {
      name: "what the entry imports statically is linked already",
      chunks: {
        "main.js": chunk(["bridge.js"], ["app.js"]),
        "bridge.js": chunk(),
        "app.js": chunk(["bridge.js"]),
      },
      preloads: ["app.js"],
    },
    {
      name: "chunks loaded later, from deeper chunks, are left to load when asked for",
      chunks: {
        "main.js": chunk([], ["app.js"]),
        "app.js": chunk([], ["pdf.js"]),
        "pdf.js": chunk(),
      },
      preloads: ["app.js"],
    },
    {
      name: "an import cycle ends",
      chunks: { "main.js": chunk([], ["a.js"]), "a.js": chunk(["b.js"]), "b.js": chunk(["a.js"]) },
      preloads: ["a.js", "b.js"],
    },
  ])("$name", ({ chunks, preloads }) => {
    expect(firstScreenChunks("main.js", new Map(Object.entries(chunks)))).toEqual(preloads);
  });

  const dist = resolve(import.meta.dirname, "../dist");
  it.skipIf(!existsSync(resolve(dist, ".vite/manifest.json")))(
    "the built main page links every chunk its start-up imports",
    () => {
      const manifest = JSON.parse(readFileSync(resolve(dist, ".vite/manifest.json"), "utf8")) as Record<
        string,
        { file: string; imports?: string[]; dynamicImports?: string[] }
      >;
      const html = readFileSync(resolve(dist, "index.html"), "utf8");
      const linked = [...html.matchAll(/<link rel="modulepreload"[^>]* href="\/([^"]+)"/g)].map(
        (match) => match[1],
      );
      const startUp = manifest["src/main.tsx"] ?? manifest["index.html"];
      const needed = new Set<string>();
      const walk = (key: string) => {
        const entry = manifest[key];
        if (!entry || needed.has(entry.file)) return;
        needed.add(entry.file);
        for (const imported of entry.imports ?? []) walk(imported);
      };
      for (const key of startUp?.dynamicImports ?? []) walk(key);
      expect(needed.size).toBeGreaterThan(0);
      expect(linked).toEqual(expect.arrayContaining([...needed]));
    },
  );
});
