import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: { include: ["bench/mutations/*.perf.ts"], testTimeout: 900_000 },
});
