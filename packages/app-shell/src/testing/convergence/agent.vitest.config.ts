import { fileURLToPath } from "node:url";

import { defineConfig } from "vitest/config";

// A device process of the convergence test: only the agent, never the suites.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL("../../../../..", import.meta.url)),
    include: ["packages/app-shell/src/testing/convergence/device.agent.ts"],
    testTimeout: 600_000,
  },
});
