import { describe, expect, it } from "vitest";

import { type FocusedRefreshState, runFocusedRefresh } from "./focusedRefresh";

const accounts: FocusedRefreshState["accounts"] = [
  { account: { id: "a" }, adapter: {} },
  { account: { id: "locked" }, adapter: {}, locked: true },
  { account: { id: "no-adapter" }, adapter: null },
  { account: { id: "excluded" }, adapter: {} },
  { account: { id: "b" }, adapter: {} },
];

describe("runFocusedRefresh", () => {
  it.each<[string, string | null, string | null, string[]]>([
    ["nothing focused", null, null, []],
    ["a folder pulls its account", "inbox-b", "b", ["b"]],
    ["a folder of an unknown account", "inbox-x", null, []],
    ["a unified view pulls every usable, included account", "__view__all-inboxes", null, ["a", "b"]],
  ])("%s", async (_, focusedMailboxId, focusedAccountIdOfMailbox, pulled) => {
    const seen: string[] = [];
    await runFocusedRefresh(
      { focusedMailboxId, focusedAccountIdOfMailbox, accounts, unifiedExcludedAccountIds: ["excluded"] },
      { pullChanges: (accountId) => Promise.resolve(void seen.push(accountId)) },
    );
    expect(seen).toEqual(pulled);
  });
});
