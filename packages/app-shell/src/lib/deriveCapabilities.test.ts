import { afterEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogLevels, setLogSink } from "@corvanta/core/observability/logger";

import { deriveCapabilities, type CapabilityAccount } from "./deriveCapabilities";

const G = "https://www.googleapis.com/auth/";
const CAL = "urn:ietf:params:jmap:calendars";
const CON = "urn:ietf:params:jmap:contacts";

const account = (provider: string, more: Partial<CapabilityAccount> = {}): CapabilityAccount => ({
  id: "account-0123456789",
  provider: provider as CapabilityAccount["provider"],
  session: null,
  ...more,
});
const scoped = (scope: string, more: Partial<CapabilityAccount> = {}) =>
  account("google", { tokens: { scope }, ...more });

afterEach(() => {
  resetLogSink();
  setLogLevels({});
});

describe("deriveCapabilities", () => {
  it.each<[string, CapabilityAccount, [boolean, boolean, boolean]]>([
    ["google, every scope", scoped(`${G}gmail.modify ${G}calendar.events ${G}contacts`), [true, true, true]],
    ["google, mail only", scoped(`${G}gmail.modify`), [true, false, false]],
    [
      "google, mailbox declined",
      scoped(`${G}gmail.modify`, { mailboxConfirmed: false }),
      [false, false, false],
    ],
    ["google, read-only contacts do not count", scoped(`${G}contacts.readonly`), [false, false, false]],
    [
      "google, a scope inside a longer token does not count",
      scoped(`${G}calendar.events.readonly`),
      [false, false, false],
    ],
    ["google, no tokens", account("google"), [false, false, false]],
    ["microsoft", account("microsoft"), [true, true, true]],
    ["tuta", account("tuta"), [true, true, true]],
    ["proton", account("proton"), [true, false, false]],
    ["imap", account("imap"), [true, false, false]],
    ["dav", account("dav"), [false, true, true]],
    ["eds", account("eds"), [false, true, false]],
    ["jmap without a session", account("jmap"), [true, false, false]],
    [
      "fastmail, session capabilities",
      account("fastmail", { session: { capabilities: { [CAL]: {}, [CON]: {} } } }),
      [true, true, true],
    ],
    [
      "jmap, account capabilities",
      account("jmap", { session: { accounts: { a1: { accountCapabilities: { [CON]: {} } } } } }),
      [true, false, true],
    ],
  ])("%s", (_case, input, [mail, calendar, contacts]) => {
    expect(deriveCapabilities(input)).toEqual({ mail, calendar, contacts });
  });

  it("logs the JMAP diagnostic once per account and advertised set", () => {
    const lines: string[] = [];
    setLogLevels({ "*": "info" });
    setLogSink((_level, _namespace, message) => lines.push(message));
    const session = {
      capabilities: { "urn:ietf:params:jmap:core": {}, [CAL]: {} },
      accounts: { a1: { accountCapabilities: { [CON]: {} } } },
    };
    const fastmail = account("fastmail", { id: "logged-account-1", session });
    deriveCapabilities(fastmail);
    deriveCapabilities(fastmail);
    deriveCapabilities({ ...fastmail, session: null });
    expect(lines).toEqual([
      `[jmap-caps] acct=logged-a provider=fastmail hasSession=true topCaps=[urn:ietf:params:jmap:core,${CAL}] acctCaps=[${CON}] -> calendar=true contacts=true`,
      "[jmap-caps] acct=logged-a provider=fastmail hasSession=false topCaps=[] acctCaps=[] -> calendar=false contacts=false",
    ]);
  });
});
