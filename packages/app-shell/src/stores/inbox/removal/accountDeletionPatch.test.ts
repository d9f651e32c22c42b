import { describe, expect, it } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import { inboxStoreInitialState } from "../../inboxStore";
import { bootstrappingStatus } from "../accountRegistrySlice";
import { deriveAccountSelectors } from "../accountRegistryModel";
import type { ConnectedAccount } from "../accountTypes";
import type { InboxState } from "../inboxState";
import { buildAccountDeletionStatePatch } from "./accountDeletionPatch";

function entry(id: string, provider: StoredAccount["provider"] = "imap"): ConnectedAccount {
  const account: StoredAccount = {
    id,
    provider,
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
  };
  return {
    account,
    adapter: new FakeEmailAdapter() as never,
    syncSkipUntil: null,
    capabilities: { mail: true } as ConnectedAccount["capabilities"],
  };
}

const a = entry("a", "google");
const b = entry("b");

function state(fields: Partial<InboxState> = {}): InboxState {
  return {
    ...inboxStoreInitialState,
    accounts: [a, b],
    ...deriveAccountSelectors([a, b]),
    accountOrder: ["a", "b"],
    account: a.account,
    adapter: a.adapter,
    syncStatusByAccount: new Map([
      ["a", bootstrappingStatus()],
      ["b", bootstrappingStatus()],
    ]),
    hoveredAccountId: "b",
    hoveredMailboxId: "INBOX",
    hoveredMailboxAccountId: "b",
    selectedEmailId: "m1",
    selectedEmailIds: ["m1"],
    selectionAnchorId: "m1",
    selectedThreadId: "t1",
    selectedThreadAccountId: "b",
    selectedThreadRefs: [{ accountId: "b", threadId: "t1" }],
    ...fields,
  };
}

const selection = (patch: Partial<InboxState>) => ({
  selectedEmailId: patch.selectedEmailId,
  selectedThreadRefs: patch.selectedThreadRefs,
});

describe("buildAccountDeletionStatePatch", () => {
  it("drops the entry, its order, status, push flag and cached content, and recomputes the selectors", () => {
    const before = state({
      pushDisabledAccountIds: new Set(["a", "b"]),
      cachedSelectedEmailContent: { accountId: "a", emailId: "m1", body: null, attachments: [] },
    });
    const patch = buildAccountDeletionStatePatch(before, "a", deriveAccountSelectors);
    expect(patch.accounts).toEqual([b]);
    expect(patch.googleAccountsForAvatar).toEqual([]);
    expect(patch.accountOrder).toEqual(["b"]);
    expect([...(patch.syncStatusByAccount?.keys() ?? [])]).toEqual(["b"]);
    expect([...(patch.pushDisabledAccountIds ?? [])]).toEqual(["b"]);
    expect(patch.cachedSelectedEmailContent).toBeNull();
    expect([patch.hoveredAccountId, patch.hoveredMailboxId, patch.hoveredMailboxAccountId]).toEqual([
      null,
      null,
      null,
    ]);
    expect(before.pushDisabledAccountIds.has("a")).toBe(true);
  });

  it.each([
    [
      "the active account, focus elsewhere",
      "a",
      { focusedAccountIdOfMailbox: "b", focusedMailboxId: "INBOX" },
      false,
      { account: b.account, focus: ["INBOX", "b"], selection: "m1" },
    ],
    [
      "the focused account",
      "b",
      { focusedAccountIdOfMailbox: "b", focusedMailboxId: "INBOX" },
      false,
      { account: a.account, focus: [null, null], selection: null },
    ],
    [
      "neither, with the selection on it",
      "b",
      { focusedAccountIdOfMailbox: "a", focusedMailboxId: "INBOX" },
      true,
      { account: a.account, focus: ["INBOX", "a"], selection: null },
    ],
    [
      "neither, selection elsewhere",
      "b",
      { focusedAccountIdOfMailbox: "a", focusedMailboxId: "INBOX" },
      false,
      { account: a.account, focus: ["INBOX", "a"], selection: "m1" },
    ],
  ] as const)("removing %s", (_name, removed, fields, clearSelection, expected) => {
    const before = state(fields);
    const patch = buildAccountDeletionStatePatch(before, removed, deriveAccountSelectors, { clearSelection });
    const after = { ...before, ...patch };
    expect(after.account).toBe(expected.account);
    expect(after.adapter).toBe(expected.account === a.account ? a.adapter : b.adapter);
    expect([after.focusedMailboxId, after.focusedAccountIdOfMailbox]).toEqual(expected.focus);
    expect(selection(after).selectedEmailId).toBe(expected.selection);
    expect(selection(after).selectedThreadRefs).toHaveLength(expected.selection ? 1 : 0);
  });

  it("leaves no active account when the last one goes, and keeps the folder expansion", () => {
    const only = state({ accounts: [a], accountOrder: ["a"], expandedFolderIds: { x: true } });
    const patch = buildAccountDeletionStatePatch(only, "a", deriveAccountSelectors);
    expect(patch.account).toBeNull();
    expect(patch.adapter).toBeNull();
    expect(patch).not.toHaveProperty("expandedFolderIds");
  });
});
