import { defineConfig } from "vitest/config";

// The IMAP benchmark, run by `make bench`, never as a test.
export default defineConfig({
  test: { include: ["bench/imap/*Bench.ts"], testTimeout: 600_000, hookTimeout: 120_000 },
});
