import { defineConfig } from "vitest/config";

// Benchmarks run by `make bench`, never as tests.
export default defineConfig({
  test: { include: ["bench/vault/*.bench.ts"], testTimeout: 600_000, hookTimeout: 300_000 },
});
