import { describe, expect, it } from "vitest";

import { providerFromHost, quirksFor, type QuirksProvider } from "./index";

describe("providerFromHost", () => {
  it.each<[string, QuirksProvider]>([
    ["imap.mail.me.com", "icloud"],
    ["IMAP.MAIL.ME.COM", "icloud"],
    ["p01-imap.mail.icloud.com", "icloud"],
    ["imap.mail.yahoo.com", "yahoo"],
    ["imap.fastmail.com", "fastmail"],
    ["imap.messagingengine.com", "fastmail"],
    ["imap.gmail.com", "gmail"],
    ["outlook.office365.com", "microsoft"],
    ["127.0.0.1", "unknown"],
    // Only whole labels count: a look-alike domain is not the provider.
    ["imap.notgmail.com", "unknown"],
    ["gmail.com.example.org", "unknown"],
  ])("%s is %s", (host, provider) => {
    expect(providerFromHost(host)).toBe(provider);
  });
});

describe("quirksFor", () => {
  it.each<[QuirksProvider, boolean, boolean]>([
    ["icloud", true, true],
    ["fastmail", false, true],
    ["gmail", false, true],
    ["proton", false, true],
    ["yahoo", false, false],
    ["microsoft", false, false],
    ["unknown", false, false],
  ])("%s: disableQresync %s, skipAllMailFolder %s", (provider, disableQresync, skipAllMailFolder) => {
    expect(quirksFor(provider)).toEqual({ disableQresync, skipAllMailFolder });
  });
});
