import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: {
    include: ["bench/startup/*.perf.ts"],
    testTimeout: 900_000,
    hookTimeout: 600_000,
    fileParallelism: false,
  },
});
