import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import react from "@vitejs/plugin-react";
import { defineConfig, loadEnv, type Plugin } from "vite";

import { loadBuildSettings, pagePolicy, type BuildSettings } from "./build/buildSettings";
import { editorFrameScripts } from "./build/editorFrameScripts";
import { firstScreenPreload } from "./build/firstScreenPreload";
import { pageFonts } from "./build/pageFonts";

const { version } = JSON.parse(readFileSync(resolve(import.meta.dirname, "package.json"), "utf8")) as {
  version: string;
};

/** Writes each page's security policy into its meta element. */
function contentSecurityPolicy(settings: BuildSettings): Plugin {
  return {
    name: "corvanta-csp",
    transformIndexHtml(html, context) {
      const page = context.filename.endsWith("menubar.html") ? "menubar" : "index";
      return html.replace("%CORVANTA_CSP%", pagePolicy(page, settings));
    },
  };
}

export default defineConfig(({ mode }) => {
  const env = { ...loadEnv(mode, import.meta.dirname, "VITE_"), ...process.env };
  const settings = loadBuildSettings(env);
  return {
    plugins: [
      react(),
      contentSecurityPolicy(settings),
      firstScreenPreload(),
      pageFonts(resolve(import.meta.dirname, "../../node_modules")),
      editorFrameScripts(resolve(import.meta.dirname, "dist")),
    ],
    base: "/",
    define: {
      "import.meta.env.VITE_CORVANTA_VERSION": JSON.stringify(env.VITE_CORVANTA_VERSION || version),
      "import.meta.env.VITE_CORVANTA_API_BASE": JSON.stringify(settings.apiBase),
      "import.meta.env.VITE_CORVANTA_SUPPORT_EMAIL": JSON.stringify(settings.supportEmail),
      "import.meta.env.VITE_CORVANTA_ERROR_REPORTING_DSN": JSON.stringify(settings.errorReportingDsn),
      "import.meta.env.VITE_CORVANTA_FAVICON_BASE": JSON.stringify(settings.faviconServiceBase),
      "import.meta.env.VITE_CORVANTA_SECURE_VIEWER_BASE": JSON.stringify(settings.secureSendViewerBase),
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
          // The platform fetch likewise, so tests in the page reach the very
          // instance the registration module registered.
          "platform-fetch": resolve(import.meta.dirname, "../../desktop-shared/src/platform/http/index.ts"),
        },
        preserveEntrySignatures: "strict",
      },
    },
  };
});
