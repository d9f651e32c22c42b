import { afterAll, beforeAll } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

/** One real host for the test file: started before its first test, closed after its last. */
export function hostForFile(): () => HostHarness {
  let host: HostHarness | undefined;
  beforeAll(() => {
    host = new HostHarness();
  });
  afterAll(() => host?.close());
  return () => {
    if (!host) throw new Error("hostForFile: the host is started before the file's first test");
    return host;
  };
}
