import { describe, expect, it } from "vitest";

import { lockedEntry, readyEntry, storedAccount } from "../testing/bootstrapFixtures";
import type { BootstrappedAccount, BootstrapSelectionSettings } from "./bootstrapTypes";
import { selectBootstrapDefaultEntry } from "./defaultEntry";
import { buildBootstrapSeenCursors, mergeSeenInboxCursors } from "./seenCursors";

const a = readyEntry("a");
const b = readyEntry("b");
const gmailScope = {
  scope: "https://www.googleapis.com/auth/gmail.modify",
  accessToken: "",
  refreshToken: "",
  expiresAt: new Date(0),
  tokenType: "Bearer",
};
const google = {
  ...readyEntry("g", "google"),
  account: storedAccount("g", "google", { tokens: gmailScope }),
};
const lockedB = lockedEntry("b");
const calendarOnly = readyEntry("c", "imap", null);
const dav = readyEntry("d", "dav");

describe("selectBootstrapDefaultEntry", () => {
  it.each<[string, BootstrappedAccount[], BootstrapSelectionSettings, string | undefined]>([
    [
      "unified inbox skips the remembered and the default account",
      [a, b],
      { defaultToUnifiedInbox: true, defaultAccountId: "b", lastActiveAccountId: "b" },
      "a",
    ],
    [
      "the focused mailbox's account comes first",
      [a, b],
      { focusedAccountIdOfMailbox: "b", lastActiveAccountId: "a" },
      "b",
    ],
    ["then the last active account", [a, b], { lastActiveAccountId: "b", defaultAccountId: "a" }, "b"],
    [
      "remembering switched off skips the last active account",
      [a, b],
      { rememberLastActiveAccount: false, lastActiveAccountId: "b" },
      "a",
    ],
    ["a locked default account is chosen by its id", [a, lockedB], { defaultAccountId: "b" }, "b"],
    ["a locked last active account is not remembered", [a, lockedB], { lastActiveAccountId: "b" }, "a"],
    ["a provider named google is not a primary mail provider", [google, b], {}, "b"],
    ["account order decides among primary providers", [a, b], { accountOrder: ["b", "a"] }, "b"],
    ["unlisted accounts follow the ordered ones", [a, b, google], { accountOrder: ["g"] }, "a"],
    ["without a primary provider the first mail-ready entry", [dav, google], {}, "g"],
    ["nothing mail-ready and no adapter", [lockedB, calendarOnly], {}, undefined],
    ["a calendar-only provider with an adapter is the last resort", [lockedB, dav], {}, "d"],
  ])("%s", (_name, entries, settings, expected) => {
    expect(selectBootstrapDefaultEntry(entries, settings)?.account.id).toBe(expected);
  });
});

describe("seen-inbox cursors", () => {
  it.each([
    [{ a: 10 }, { a: 5, b: 7 }, { a: 10, b: 7 }],
    [{ a: 5 }, { a: 10 }, { a: 10 }],
    [{}, {}, {}],
  ])("merging %j with %j gives %j", (local, remote, expected) => {
    expect(mergeSeenInboxCursors(local, remote)).toEqual(expected);
  });

  it("seeds only new mail accounts and never moves an existing cursor", () => {
    const cursors = buildBootstrapSeenCursors({
      existing: { a: 100 },
      entries: [a, b, google, lockedEntry("l"), calendarOnly, dav],
      now: 500,
    });
    expect(cursors).toEqual({ a: 100, b: 500, g: 500 });
  });
});
