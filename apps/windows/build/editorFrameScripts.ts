import { resolve } from "node:path";

import { build, type Plugin } from "vite";

const RUNTIME_DIR = resolve(import.meta.dirname, "../../../packages/ui/src/editor/runtime");

/** The compose editor frame's scripts, each one classic script file, in the order the frame loads them. */
const FRAME_SCRIPTS = [
  { name: "bridge", entry: "bridge.ts" },
  { name: "library", entry: "library.ts" },
  { name: "runtime", entry: "runtime.ts" },
] as const;

/**
 * After the page is built, builds the editor frame's scripts into
 * "compose-editor/". The frame has an opaque origin, so it loads classic
 * scripts (module scripts would need cross-origin headers the host cannot
 * send); each is a self-contained file of the page's own assets.
 */
export function editorFrameScripts(outDir: string): Plugin {
  return {
    name: "corvanta-editor-frame",
    apply: "build",
    async closeBundle() {
      for (const script of FRAME_SCRIPTS) {
        await build({
          configFile: false,
          logLevel: "warn",
          build: {
            outDir: resolve(outDir, "compose-editor"),
            emptyOutDir: false,
            sourcemap: true,
            copyPublicDir: false,
            lib: {
              entry: resolve(RUNTIME_DIR, script.entry),
              name: `corvantaEditor_${script.name}`,
              formats: ["iife"],
              fileName: () => `${script.name}.js`,
            },
          },
        });
      }
    },
  };
}
