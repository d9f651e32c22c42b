import path from "node:path";
import { fileURLToPath } from "node:url";

import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The layers, lowest first; each imports only those below it:
//   packages/core → packages/database → packages/ui, packages/app-shell → desktop-shared, web → apps/windows
//
// Tests that need the real host (the bridge harness of desktop-shared) live in packages/database or higher:
// core imports no other workspace, so a test of core logic against the real store belongs in
// packages/database (its test files and src/testing/ may use the harness), and a test of a store or hook
// against the real host belongs in packages/app-shell's test files.

const root = path.dirname(fileURLToPath(import.meta.url));

/** Where each workspace's sources live, by package name. */
const workspaceSources = {
  "@corvanta/core": "packages/core/src",
  "@corvanta/database": "packages/database/src",
  "@corvanta/app-shell": "packages/app-shell/src",
  "@corvanta/ui": "packages/ui/src",
  "@corvanta/desktop-shared": "desktop-shared/src",
  "@corvanta/web": "web/src",
  "@corvanta/windows": "apps/windows/src",
};
const workspaceRoots = Object.values(workspaceSources).map((dir) => path.dirname(dir));

/** The repository-relative file an import names, or undefined for a package outside the project. */
function importedFile(importer, specifier) {
  if (specifier.startsWith(".")) return path.relative(root, path.resolve(path.dirname(importer), specifier));
  for (const [name, dir] of Object.entries(workspaceSources)) {
    if (specifier === name || specifier.startsWith(`${name}/`))
      return path.join(dir, specifier.slice(name.length));
  }
  return undefined;
}

const workspaceOf = (file) => workspaceRoots.find((dir) => file === dir || file.startsWith(`${dir}/`));

const adaptersDir = "packages/core/src/adapters/";

/**
 * Each provider or protocol folder under core's adapters/ is reached through the adapter contract and
 * its one public entry (index.ts); and a relative import never leaves its own workspace (other
 * workspaces are reached by package name, so the layer rules below see them).
 */
const boundaries = {
  meta: { type: "problem", schema: [] },
  create(context) {
    const importer = path.relative(root, context.filename);
    const check = (node) => {
      const specifier = node.source?.value;
      if (typeof specifier !== "string") return;
      const target = importedFile(context.filename, specifier);
      if (target === undefined) return;
      const home = workspaceOf(importer);
      if (specifier.startsWith(".") && home !== undefined && workspaceOf(target) !== home) {
        context.report({
          node: node.source,
          message: `"${specifier}" leaves ${home}: import the workspace by name`,
        });
      }
      if (!target.startsWith(adaptersDir)) return;
      const [folder, ...inside] = target.slice(adaptersDir.length).split("/");
      if (inside.length === 0 || importer.startsWith(`${adaptersDir}${folder}/`)) return;
      if (inside.length === 1 && inside[0] === "index") return;
      context.report({
        node: node.source,
        message: `"${specifier}" reaches inside adapters/${folder}/: import its public entry "adapters/${folder}"`,
      });
    };
    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

const workspaces = (...names) => names.map((name) => ({ group: [name, `${name}/**`] }));
const restrict = (message, ...patterns) => ["error", { patterns: patterns.map((p) => ({ ...p, message })) }];
const testFiles = ["**/*.test.ts", "**/*.test.tsx"];

export default tseslint.config(
  { ignores: ["**/dist/**", "build/**", "node_modules/**", "e2e/artifacts/**"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks, "import-x": importX, corvanta: { rules: { boundaries } } },
    settings: {
      ...importX.flatConfigs.typescript.settings,
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "tsconfig.json" })],
    },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/consistent-type-imports": "error",
      "import-x/no-cycle": ["error", { ignoreExternal: true }],
      "corvanta/boundaries": "error",
    },
  },
  // Benchmarks time an adapter's inner parts, as its own tests do.
  { files: ["bench/**"], rules: { "corvanta/boundaries": "off" } },
  {
    files: ["packages/core/**"],
    rules: {
      "no-restricted-imports": restrict("packages/core imports no other workspace.", {
        group: ["@corvanta/**"],
      }),
    },
  },
  {
    files: ["packages/database/**"],
    ignores: [...testFiles, "packages/database/src/testing/**"],
    rules: {
      "no-restricted-imports": restrict(
        "packages/database imports only packages/core (its tests and testing/ may use the host harness).",
        ...workspaces(
          "@corvanta/app-shell",
          "@corvanta/ui",
          "@corvanta/desktop-shared",
          "@corvanta/web",
          "@corvanta/windows",
        ),
      ),
    },
  },
  {
    files: [...testFiles.map((glob) => `packages/database/${glob}`), "packages/database/src/testing/**"],
    rules: {
      // The host harness and the desktop services it drives (the real secret chain, the bridge's types).
      "no-restricted-imports": restrict(
        "packages/database's tests may use packages/core and desktop-shared's host harness and services.",
        ...workspaces("@corvanta/app-shell", "@corvanta/ui", "@corvanta/web", "@corvanta/windows"),
      ),
    },
  },
  {
    // Screens and components reach data through the stores and hooks, never a repository or the bridge.
    files: ["packages/ui/**", "packages/app-shell/**"],
    ignores: ["packages/app-shell/src/stores/**", "packages/app-shell/src/hooks/**"],
    rules: {
      "no-restricted-imports": restrict(
        "packages/ui and packages/app-shell reach data through the stores and hooks: no repository, no bridge, no higher layer.",
        ...workspaces("@corvanta/desktop-shared", "@corvanta/web", "@corvanta/windows"),
        { group: ["@corvanta/database/repositories/**"] },
      ),
    },
  },
  {
    files: ["packages/app-shell/src/stores/**", "packages/app-shell/src/hooks/**"],
    rules: {
      "no-restricted-imports": restrict(
        "The stores and hooks of packages/app-shell use core and database, never the bridge or a higher layer.",
        ...workspaces("@corvanta/desktop-shared", "@corvanta/web", "@corvanta/windows"),
      ),
    },
  },
  {
    files: [...testFiles.map((glob) => `packages/app-shell/${glob}`), "packages/app-shell/src/testing/**"],
    rules: {
      "no-restricted-imports": restrict(
        "packages/app-shell's tests may use the host harness of desktop-shared, and nothing else above them.",
        ...workspaces("@corvanta/web", "@corvanta/windows"),
        { regex: "^@corvanta/desktop-shared/(?!testing/)" },
      ),
    },
  },
  {
    files: ["desktop-shared/**", "web/**"],
    rules: {
      "no-restricted-imports": restrict(
        "desktop-shared and web sit below the page entry.",
        ...workspaces("@corvanta/windows"),
      ),
    },
  },
);
