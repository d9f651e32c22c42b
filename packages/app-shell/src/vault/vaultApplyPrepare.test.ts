import { describe, expect, it } from "vitest";

import type { VaultAccount } from "@corvanta/core/platform/vault/vaultRecords";

import { storedAccount } from "../testing/bootstrapFixtures";
import { chooseDefaultRecord, type DefaultAccountSettings } from "./vaultApplyPrepare";

const record = (id: string, provider: VaultAccount["provider"], scope = ""): VaultAccount => ({
  id,
  provider,
  email: `${id}@example.org`,
  displayName: id,
  secretCiphertext: "sealed",
  secret: { scope },
  status: "active",
  version: 1,
  updatedAt: "x",
});

const MAIL_SCOPE = "https://www.googleapis.com/auth/gmail.modify";
const none: DefaultAccountSettings = {
  rememberLastActiveAccount: false,
  lastActiveAccountId: null,
  defaultAccountId: null,
};

describe("the record applied first", () => {
  const dav = record("cal", "dav");
  const proton = record("pm", "proton");
  const google = record("g", "google", MAIL_SCOPE);
  const gmail = record("gm", "gmail", MAIL_SCOPE);
  const imap = record("im", "imap");

  it.each<[string, VaultAccount[], Partial<DefaultAccountSettings>, string]>([
    [
      "the last active account when remembered",
      [imap, google],
      { rememberLastActiveAccount: true, lastActiveAccountId: "g" },
      "g",
    ],
    ["not the last active account when not remembered", [imap, google], { lastActiveAccountId: "g" }, "im"],
    ["the default account setting", [imap, google], { defaultAccountId: "g" }, "g"],
    ["a preferred mail provider before others", [dav, proton, imap], {}, "im"],
    ["a google account counts as gmail", [dav, proton, google], {}, "g"],
    ["the retired gmail name too", [dav, proton, gmail], {}, "gm"],
    ["any mail account before one without mail", [dav, proton], {}, "pm"],
    ["else the first record", [dav], {}, "cal"],
  ])("%s", (_name, records, settings, expected) => {
    expect(chooseDefaultRecord(records, [], { ...none, ...settings })?.id).toBe(expected);
  });

  it("a record matched to a local account answers to the local id", () => {
    const local = storedAccount("device-id", "imap", { email: "im@example.org" });
    expect(chooseDefaultRecord([dav, imap], [local], { ...none, defaultAccountId: "device-id" })?.id).toBe(
      "im",
    );
  });
});
