import { afterEach, describe, expect, it, vi } from "vitest";

import { ConsolidatedSecretStorage, SECRET_BAG_NAME } from "./consolidatedSecretStorage";
import { InMemorySecretStorage } from "./secretStorage";

afterEach(() => vi.restoreAllMocks());

describe("a corrupt secret bag", () => {
  it("is reset without its text reaching the log", async () => {
    const inner = new InMemorySecretStorage();
    await inner.set(SECRET_BAG_NAME, '{"acct:imapPass":hunter2-secret}');
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const bag = new ConsolidatedSecretStorage(inner);
    expect(await bag.get("acct:imapPass")).toBeNull();
    expect(JSON.stringify(warn.mock.calls)).not.toContain("hunter2");
    expect(warn).toHaveBeenCalledWith(
      "[ConsolidatedSecretStorage] bag JSON parse failed — resetting:",
      expect.stringMatching(/^SyntaxError in \d+ characters$/),
    );
  });
});
