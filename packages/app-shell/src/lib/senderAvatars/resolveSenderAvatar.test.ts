import { readFileSync } from "node:fs";

import { describe, expect, it } from "vitest";

import type { SenderPhotoEntry } from "@corvanta/core/models/senderPhoto";

import { CONSUMER_MAIL_DOMAINS, GOOGLE_CONSUMER_DOMAINS } from "./consumerDomains";
import { avatarDomainCandidates, checkedIconHost } from "./domainCandidates";
import { photoKey, resolveSenderAvatar, type SenderAvatarInputs } from "./resolveSenderAvatar";

const SHA = "f".repeat(64);
const CONTACT_SHA = "c".repeat(64);

function inputs(
  overrides: Partial<SenderAvatarInputs> & { photos?: Record<string, string | null> },
): SenderAvatarInputs {
  const { photos = {}, ...rest } = overrides;
  const photoByKey = new Map<string, SenderPhotoEntry>(
    Object.entries(photos).map(([key, sha]) => [key, { sha, fetchedAt: 1 }]),
  );
  return {
    from: "",
    toggleEnabled: true,
    contactByEmail: new Map(),
    photoByKey,
    googleAccounts: [],
    owaAccountsByDomain: new Map(),
    consumerDomains: CONSUMER_MAIL_DOMAINS,
    googleConsumerDomains: GOOGLE_CONSUMER_DOMAINS,
    ignoreContactPhoto: false,
    requireResolvablePhoto: false,
    ...rest,
  };
}

describe("resolveSenderAvatar", () => {
  it.each<[string, Partial<SenderAvatarInputs> & { photos?: Record<string, string | null> }, unknown]>([
    [
      "a business sender on a subdomain fetches the exact domain first",
      { from: "X@Mail.Shop.test " },
      { kind: "fetch-domain", domain: "mail.shop.test" },
    ],
    [
      "once that is negative, the registrable domain",
      { from: "x@mail.shop.test", photos: { [photoKey("domain", "mail.shop.test")]: null } },
      { kind: "fetch-domain", domain: "shop.test" },
    ],
    [
      "both negative: letters",
      {
        from: "x@mail.shop.test",
        photos: { [photoKey("domain", "mail.shop.test")]: null, [photoKey("domain", "shop.test")]: null },
      },
      { kind: "letter" },
    ],
    [
      "the registrable domain's cached logo",
      {
        from: "x@mail.shop.test",
        photos: { [photoKey("domain", "mail.shop.test")]: null, [photoKey("domain", "shop.test")]: SHA },
      },
      { kind: "photo", sha: SHA },
    ],
    ["a consumer domain never fetches a favicon", { from: "someone@yahoo.com" }, { kind: "letter" }],
    ["a Gmail sender without a Google account: letters", { from: "someone@gmail.com" }, { kind: "letter" }],
    [
      "a Gmail sender with a Google account fetches the person",
      { from: "someone@gmail.com", googleAccounts: ["g1", "g2"] },
      { kind: "fetch-google-person", email: "someone@gmail.com", accountId: "g1" },
    ],
    [
      "a negative person entry: letters",
      {
        from: "someone@gmail.com",
        googleAccounts: ["g1"],
        photos: { [photoKey("google-person", "someone@gmail.com")]: null },
      },
      { kind: "letter" },
    ],
    [
      "a colleague on a Microsoft account's domain",
      { from: "boss@corp.test", owaAccountsByDomain: new Map([["corp.test", "m1"]]) },
      { kind: "fetch-owa-user", email: "boss@corp.test", accountId: "m1" },
    ],
    [
      "a negative colleague entry falls through to the favicon",
      {
        from: "boss@corp.test",
        owaAccountsByDomain: new Map([["corp.test", "m1"]]),
        photos: { [photoKey("owa-user", "boss@corp.test")]: null },
      },
      { kind: "fetch-domain", domain: "corp.test" },
    ],
    [
      "a contact photo wins over every other source",
      {
        from: "x@shop.test",
        contactByEmail: new Map([["x@shop.test", CONTACT_SHA]]),
        photos: { [photoKey("domain", "shop.test")]: SHA },
      },
      { kind: "photo", sha: CONTACT_SHA },
    ],
    [
      "contact photos ignored",
      {
        from: "x@shop.test",
        ignoreContactPhoto: true,
        contactByEmail: new Map([["x@shop.test", CONTACT_SHA]]),
        photos: { [photoKey("domain", "shop.test")]: SHA },
      },
      { kind: "photo", sha: SHA },
    ],
    [
      "a cached logo without a displayable URI fetches again when one is required",
      {
        from: "x@shop.test",
        requireResolvablePhoto: true,
        hasDisplayableUri: () => false,
        photos: { [photoKey("domain", "shop.test")]: SHA },
      },
      { kind: "fetch-domain", domain: "shop.test" },
    ],
    ["feature off: letters", { from: "x@shop.test", toggleEnabled: false }, { kind: "letter" }],
    ["no domain: letters", { from: "nobody@" }, { kind: "letter" }],
    ["blank: letters", { from: "  " }, { kind: "letter" }],
  ])("%s", (_, given, expected) => {
    expect(resolveSenderAvatar(inputs(given))).toEqual(expected);
  });

  it("counts eighteen consumer domains, two of them Google's", () => {
    expect(CONSUMER_MAIL_DOMAINS.size).toBe(18);
    for (const domain of GOOGLE_CONSUMER_DOMAINS) expect(CONSUMER_MAIL_DOMAINS.has(domain)).toBe(true);
  });
});

/** The registrable domain by the rules of the system's public suffix list (wildcards and exceptions). */
function registrableBySystemList(host: string): string | null {
  const rules = new Set(
    readFileSync("/usr/share/publicsuffix/public_suffix_list.dat", "utf8")
      .split("\n")
      .map((line) => line.trim())
      .filter((line) => line && !line.startsWith("//")),
  );
  const labels = host.split(".");
  let suffixLength = 1;
  for (let i = 0; i < labels.length; i++) {
    const candidate = labels.slice(i).join(".");
    const wildcard = ["*", ...labels.slice(i + 1)].join(".");
    if (rules.has(`!${candidate}`)) {
      suffixLength = labels.length - i - 1;
      break;
    }
    if (rules.has(candidate) || rules.has(wildcard)) {
      suffixLength = labels.length - i;
      break;
    }
  }
  return labels.length > suffixLength ? labels.slice(-suffixLength - 1).join(".") : null;
}

describe("avatarDomainCandidates", () => {
  it.each([
    "mail.shop.test",
    "news.example.co.uk",
    "a.b.city.kawasaki.jp",
    "x.y.kobe.jp",
    "shop.github.io",
    "deep.mail.example.com.au",
  ])("agrees with the system's public suffix list for %s", (host) => {
    const expected = registrableBySystemList(host);
    expect(avatarDomainCandidates(host)).toEqual(expected && expected !== host ? [host, expected] : [host]);
  });

  it.each<[string, string[]]>([
    ["Shop.Test", ["shop.test"]],
    ["", []],
    ["   ", []],
  ])("%j gives %j", (host, expected) => {
    expect(avatarDomainCandidates(host)).toEqual(expected);
  });
});

describe("checkedIconHost", () => {
  it.each<[string, string | null]>([
    ["shop.test", "shop.test"],
    ["Bücher.example", "xn--bcher-kva.example"],
    ["127.0.0.1", null],
    ["0x7f.1", null],
    ["[::1]", null],
    ["shop.test:8080", null],
    ["user@shop.test", null],
    ["shop.test/path", null],
    ["shop.test?x=1", null],
    ["shop.test#x", null],
    ["localhost", null],
    ["-bad.test", null],
    ["a b.test", null],
    ["%2e%2e.test", null],
  ])("%j -> %j", (domain, expected) => {
    expect(checkedIconHost(domain)).toBe(expected);
  });
});
