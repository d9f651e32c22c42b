import { resolve } from "node:path";

import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: true,
    manifest: true,
    // Inline scripts are forbidden by the page's security policy.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      input: {
        index: resolve(import.meta.dirname, "index.html"),
        menubar: resolve(import.meta.dirname, "menubar.html"),
        // The host facade is an entry of its own, shared by both pages: one
        // instance per page with its whole interface, reachable by name.
        "host-bridge": resolve(import.meta.dirname, "../../desktop-shared/src/platform/shell/index.ts"),
      },
      preserveEntrySignatures: "strict",
    },
  },
});
