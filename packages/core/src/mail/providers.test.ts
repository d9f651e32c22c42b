import { describe, expect, it } from "vitest";

import { accountHasGmailMail, canonicalizeProvider, hasGmailScopes, providerCanPurge } from "./providers";

const MODIFY = "https://www.googleapis.com/auth/gmail.modify";

describe("providers", () => {
  it.each([
    ["gmail", "google"],
    ["google-auto", "google"],
    ["google", "google"],
    ["imap", "imap"],
    ["Gmail", "Gmail"],
  ])("canonicalizeProvider(%s) → %s", (provider, expected) => {
    expect(canonicalizeProvider(provider)).toBe(expected);
  });

  it.each([
    ["google", false],
    ["gmail", false],
    ["tuta", false],
    ["imap", true],
    ["microsoft", true],
    ["jmap", true],
  ])("providerCanPurge(%s) → %s", (provider, expected) => {
    expect(providerCanPurge(provider)).toBe(expected);
  });

  it.each<[string | null, boolean]>([
    [`openid ${MODIFY} email`, true],
    [MODIFY, true],
    [`${MODIFY}.extra`, false],
    ["https://www.googleapis.com/auth/gmail.readonly", false],
    ["", false],
    [null, false],
  ])("hasGmailScopes(%j) → %s", (scope, expected) => {
    expect(hasGmailScopes(scope)).toBe(expected);
  });

  it.each([
    ["google with the scope", { provider: "google", tokens: { scope: MODIFY } }, true],
    ["legacy gmail with the scope", { provider: "gmail", tokens: { scope: MODIFY } }, true],
    ["confirmed", { provider: "google", tokens: { scope: MODIFY }, mailboxConfirmed: true }, true],
    ["not confirmed", { provider: "google", tokens: { scope: MODIFY }, mailboxConfirmed: false }, false],
    [
      "calendar only",
      { provider: "google", tokens: { scope: "https://www.googleapis.com/auth/calendar" } },
      false,
    ],
    ["no tokens", { provider: "google" }, false],
    ["another provider", { provider: "imap", tokens: { scope: MODIFY } }, false],
  ])("accountHasGmailMail: %s → %s", (_case, account, expected) => {
    expect(accountHasGmailMail(account)).toBe(expected);
  });
});
