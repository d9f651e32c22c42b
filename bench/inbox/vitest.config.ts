import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: { include: ["bench/inbox/*.perf.ts"], testTimeout: 900_000 },
});
