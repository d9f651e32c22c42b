import { defineConfig } from "vitest/config";

// The search benchmark, run by `make bench`, never as a test.
export default defineConfig({
  test: { include: ["bench/search/*.perf.ts"], testTimeout: 900_000 },
});
