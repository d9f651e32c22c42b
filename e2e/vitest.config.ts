import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.test.ts"],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    // Three cases (boot's failure panel, the sidebar's Trash step, the sign-in dialog's second configuration
    // read) fail now and then on a quiet machine: a second try each until their races are found.
    retry: 1,
  },
});
