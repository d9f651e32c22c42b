import { describe, expect, it } from "vitest";

import { decideKekVersionAction, type KekVersionAction } from "./kekVersionAction";
import type { WrapCheckProbe } from "./vaultSignin";

describe("decideKekVersionAction", () => {
  it.each<[number | null, number, WrapCheckProbe, KekVersionAction]>([
    [null, 7, "mismatch", "proceed"],
    [4, 4, "absent", "proceed"],
    [3, 4, "ok", "self-heal"],
    [3, 4, "absent", "lock"],
    [3, 4, "mismatch", "lock"],
    [5, 4, "ok", "lock"],
  ])("cached %s, server %s, probe %s → %s", (cached, server, probe, action) => {
    expect(decideKekVersionAction(cached, server, probe)).toBe(action);
  });
});
