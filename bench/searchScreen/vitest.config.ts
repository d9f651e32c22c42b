import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: { include: ["bench/searchScreen/*.perf.ts"], testTimeout: 900_000, hookTimeout: 300_000 },
});
