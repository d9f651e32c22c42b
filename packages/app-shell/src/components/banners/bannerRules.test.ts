import { describe, expect, it } from "vitest";

import type { SyncState } from "@corvanta/core/sync/syncStatus";

import {
  authBannerAccount,
  groupRemoteAdds,
  offlineText,
  remoteAddLine,
  scopeBannerAccount,
  shouldShowContactWriteBanner,
  vaultMergeBody,
} from "./bannerRules";

const account = (id: string) => ({ account: { id, email: `${id}@example.test` } });
const statuses = (entries: Record<string, SyncState>) =>
  new Map(Object.entries(entries).map(([id, state]) => [id, { state }]));

describe("the reconnect banner's account", () => {
  const accounts = [account("a"), account("b"), account("c")];
  it.each([
    [{ a: "idle", b: "auth_required" }, {}, null, "b"],
    [{ a: "idle" }, { c: "auth_required" }, null, "c"],
    [{ b: "auth_required", c: "auth_required" }, {}, "b", "c"],
    [{ b: "auth_required" }, {}, "b", null],
    [{ gone: "auth_required" }, {}, null, null],
  ] as const)("mail %j, contacts %j, dismissed %j: %j", (mail, contacts, dismissed, expected) => {
    const found = authBannerAccount(accounts, statuses(mail), new Map(Object.entries(contacts)), dismissed);
    expect(found?.account.id ?? null).toBe(expected);
  });
});

describe("the offline banner's words", () => {
  it.each([
    [true, 0, null],
    [false, 0, ["No network connection", "Changes will sync when you reconnect."]],
    [false, 3, ["No network connection", "Changes will sync when you reconnect."]],
    [true, 1, ["1 account offline", "The provider is unreachable. Retrying when connectivity returns."]],
    [true, 2, ["2 accounts offline", "The provider is unreachable. Retrying when connectivity returns."]],
  ] as const)("network up %j with %i accounts offline", (up, count, expected) => {
    const text = offlineText(up, count);
    expect(text ? [text.headline, text.detail] : null).toEqual(expected);
  });
});

describe("remote account additions", () => {
  const add = (accountId: string, device: string) => ({
    accountId,
    accountEmail: `${accountId}@example.test`,
    accountProvider: "imap",
    originDeviceLabel: device,
    receivedAt: 0,
  });

  it("groups by device in first-seen order and names each group's accounts", () => {
    const groups = groupRemoteAdds([add("a", "Laptop"), add("b", "Phone"), add("c", "Laptop")]);
    expect(groups.map((group) => group.device)).toEqual(["Laptop", "Phone"]);
    expect(groups.map(remoteAddLine)).toEqual([
      "Laptop added 2 accounts: a@example.test, c@example.test",
      "Phone added b@example.test",
    ]);
  });
});

describe("the vault merge question", () => {
  it.each([
    [1, 3, "This device has 1 local account, and your Corvanta vault has 3. How should we reconcile?"],
    [2, 1, "This device has 2 local accounts, and your Corvanta vault has 1. How should we reconcile?"],
  ])("%i here, %i in the vault", (local, remote, body) => {
    expect(vaultMergeBody(local, remote)).toBe(body);
  });
});

describe("the contact editing banner's rule", () => {
  const FULL = "https://www.googleapis.com/auth/contacts";
  it.each([
    ["google", "openid https://www.googleapis.com/auth/contacts.readonly", {}, true],
    ["google", `openid ${FULL}.other.readonly`, {}, true],
    ["google", `openid ${FULL} email`, {}, false],
    ["google", "", { g: true }, false],
    ["imap", "", {}, false],
  ] as const)("%s with scopes %j, dismissed %j: %j", (provider, scope, dismissed, expected) => {
    expect(shouldShowContactWriteBanner({ id: "g", provider, tokens: { scope } }, dismissed)).toBe(expected);
  });

  it("names the first unlocked account the rule picks", () => {
    const entries = [
      { account: { id: "a" }, locked: true },
      { account: { id: "b" } },
      { account: { id: "c" }, locked: false },
    ];
    expect(scopeBannerAccount(entries, () => true)?.account.id).toBe("b");
    expect(scopeBannerAccount(entries, (account) => account.id === "c")?.account.id).toBe("c");
    expect(scopeBannerAccount(entries, (account) => account.id === "a")).toBeNull();
  });
});
