import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import react from "@vitejs/plugin-react";
import { defineConfig, loadEnv, type Plugin } from "vite";

const { version } = JSON.parse(readFileSync(resolve(import.meta.dirname, "package.json"), "utf8")) as {
  version: string;
};

/**
 * The page's security policy allows connections to its own origin only; a
 * build that reports errors must also reach its reporting endpoint.
 */
function allowReportingEndpoint(dsn: string | undefined): Plugin {
  let origin: string | undefined;
  try {
    origin = dsn ? new URL(dsn).origin : undefined;
  } catch {
    origin = undefined;
  }
  return {
    name: "corvanta-reporting-csp",
    transformIndexHtml(html) {
      return origin ? html.replace(/connect-src 'self'/g, `connect-src 'self' ${origin}`) : html;
    },
  };
}

export default defineConfig(({ mode }) => {
  const env = { ...loadEnv(mode, import.meta.dirname, "VITE_"), ...process.env };
  return {
    plugins: [react(), allowReportingEndpoint(env.VITE_CORVANTA_ERROR_REPORTING_DSN)],
    base: "/",
    define: {
      "import.meta.env.VITE_CORVANTA_VERSION": JSON.stringify(env.VITE_CORVANTA_VERSION || version),
    },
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
  };
});
