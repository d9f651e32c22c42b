import { defineConfig } from "vitest/config";

// The page suites: tests beside the code. End-to-end tests have their own
// configuration (e2e/vitest.config.ts).
export default defineConfig({
  test: {
    include: ["{apps,desktop-shared,web,packages}/**/src/**/*.test.{ts,tsx}", "apps/*/build/**/*.test.ts"],
    testTimeout: 30_000,
  },
});
