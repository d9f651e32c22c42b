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
      },
      output: {
        // The host facade is one stable chunk shared by both entries.
        manualChunks(id: string) {
          if (id.includes("/desktop-shared/src/platform/shell/")) return "host-bridge";
          return undefined;
        },
      },
    },
  },
});
