import { defineConfig } from "vitest/config";

// The janitor benchmark, run by `make bench`, never as a test.
export default defineConfig({
  test: { include: ["bench/janitor/*.perf.ts"], testTimeout: 900_000 },
});
