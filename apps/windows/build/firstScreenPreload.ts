import type { HtmlTagDescriptor, Plugin } from "vite";

/** What the preload list needs of a built chunk. */
export interface ChunkLinks {
  imports: readonly string[];
  dynamicImports: readonly string[];
}

/** `file` and every chunk it imports statically, in the order they are reached. */
function staticClosure(file: string, chunks: ReadonlyMap<string, ChunkLinks>, into: Set<string>): void {
  if (into.has(file) || !chunks.has(file)) return;
  into.add(file);
  for (const imported of chunks.get(file)?.imports ?? []) staticClosure(imported, chunks, into);
}

/**
 * The chunks a page's entry loads with `import()` at start-up, with what they
 * import, less what the entry already imports statically (the build links
 * those itself). The entry's own dynamic imports are the first screen's code:
 * anything loaded later is imported from deeper chunks.
 */
export function firstScreenChunks(entry: string, chunks: ReadonlyMap<string, ChunkLinks>): string[] {
  const linked = new Set<string>();
  staticClosure(entry, chunks, linked);
  const wanted = new Set<string>();
  for (const dynamic of chunks.get(entry)?.dynamicImports ?? []) staticClosure(dynamic, chunks, wanted);
  return [...wanted].filter((file) => !linked.has(file));
}

/**
 * Links the first screen's chunks as module preloads in each page, so the
 * engine fetches and compiles them while the entry runs instead of one
 * `import()` after the other.
 */
export function firstScreenPreload(): Plugin {
  return {
    name: "corvanta-first-screen-preload",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context): HtmlTagDescriptor[] {
        const { bundle, chunk } = context;
        if (!bundle || !chunk) return [];
        const chunks = new Map<string, ChunkLinks>();
        for (const output of Object.values(bundle))
          if (output.type === "chunk") chunks.set(output.fileName, output);
        return firstScreenChunks(chunk.fileName, chunks).map((file) => ({
          tag: "link",
          attrs: { rel: "modulepreload", crossorigin: true, href: `/${file}` },
          injectTo: "head",
        }));
      },
    },
  };
}
