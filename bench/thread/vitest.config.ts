import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: { include: ["bench/thread/*.perf.ts"], testTimeout: 600_000, hookTimeout: 180_000 },
});
