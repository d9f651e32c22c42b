import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: { include: ["bench/flagged/*.perf.ts"], testTimeout: 900_000, hookTimeout: 180_000 },
});
