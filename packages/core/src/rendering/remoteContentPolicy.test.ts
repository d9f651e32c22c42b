import { describe, expect, it, vi } from "vitest";

import {
  computeBannerState,
  decideRemoteContent,
  type GlobalRemoteContentMode,
  hasRemoteContent,
  type RemoteContentQuery,
} from "./remoteContentPolicy";

const permissions = (rows: Record<string, string>) => ({
  get: vi.fn(
    async (accountId: string, email: string, feature: string) =>
      rows[`${accountId}|${email}|${feature}`] ?? null,
  ),
});
const contacts = (known: string[]) => ({
  findByEmail: vi.fn(async (accountId: string, email: string) =>
    known.includes(`${accountId}|${email}`) ? { email } : null,
  ),
});

const query = (over: Partial<RemoteContentQuery>): RemoteContentQuery => ({
  globalMode: "block",
  senderEmail: "news@shop.example",
  accountId: "a1",
  senderPermissions: permissions({}),
  ...over,
});

describe("decideRemoteContent", () => {
  it.each<[string, Partial<RemoteContentQuery>, boolean, string]>([
    [
      "a per-message override first",
      {
        perMessageOverride: true,
        senderPermissions: permissions({ "a1|news@shop.example|remote_content": "block" }),
      },
      true,
      "per-message-override",
    ],
    [
      "a stored allow",
      { senderPermissions: permissions({ "a1|news@shop.example|remote_content": "allow" }) },
      true,
      "per-sender-allow",
    ],
    [
      "a stored block beats allow-all",
      {
        globalMode: "allow-all",
        senderPermissions: permissions({ "a1|news@shop.example|remote_content": "block" }),
      },
      false,
      "per-sender-block",
    ],
    ["allow-all", { globalMode: "allow-all" }, true, "global-allow-all"],
    [
      "allow-contacts with a known sender",
      { globalMode: "allow-contacts", contactsRepo: contacts(["a1|news@shop.example"]) },
      true,
      "contact-match",
    ],
    [
      "allow-contacts, sender unknown",
      { globalMode: "allow-contacts", contactsRepo: contacts([]) },
      false,
      "default-block",
    ],
    [
      "allow-contacts without a contacts repository",
      { globalMode: "allow-contacts" },
      false,
      "default-block",
    ],
    [
      "a contact of another account",
      { globalMode: "allow-contacts", contactsRepo: contacts(["a2|news@shop.example"]) },
      false,
      "default-block",
    ],
    ["block", {}, false, "default-block"],
    [
      "an address stored trimmed and lower-cased is found for any spelling",
      {
        senderEmail: "  News@Shop.EXAMPLE ",
        senderPermissions: permissions({ "a1|news@shop.example|remote_content": "allow" }),
      },
      true,
      "per-sender-allow",
    ],
    [
      "a stored allow does not cover a sender that failed DMARC",
      { dmarc: "fail", senderPermissions: permissions({ "a1|news@shop.example|remote_content": "allow" }) },
      false,
      "default-block",
    ],
    [
      "a contact that failed DMARC",
      { dmarc: "fail", globalMode: "allow-contacts", contactsRepo: contacts(["a1|news@shop.example"]) },
      false,
      "default-block",
    ],
    [
      "allow-all still holds for a DMARC failure",
      { dmarc: "fail", globalMode: "allow-all" },
      true,
      "global-allow-all",
    ],
  ])("%s", async (_case, over, allow, reason) => {
    expect(await decideRemoteContent(query(over))).toEqual({ allow, reason });
  });

  it("a database error reaches the caller, which counts it as blocked", async () => {
    const failing = { get: vi.fn().mockRejectedValue(new Error("disk")) };
    await expect(decideRemoteContent(query({ senderPermissions: failing }))).rejects.toThrow("disk");
  });

  it.each<GlobalRemoteContentMode>(["block", "allow-all"])(
    "does not ask the contacts in mode %s",
    async (globalMode) => {
      const repo = contacts([]);
      await decideRemoteContent(query({ globalMode, contactsRepo: repo }));
      expect(repo.findByEmail).not.toHaveBeenCalled();
    },
  );
});

describe("remote content banner", () => {
  it.each<[string, boolean]>([
    ['<img data-original-src="https://t/p.gif" src="data:x">', true],
    ["<IMG alt=x SRC='//t/p.gif'>", true],
    ["<td style=\"background-image: url(&quot;x&quot;); background: url('http://t/bg.png')\">", true],
    ['<img src="data:image/png;base64,AA"><a href="https://t/">x</a>', false],
    ["<p>https://t/p.gif</p>", false],
  ])("%s has remote content: %s", (html, expected) => {
    expect(hasRemoteContent(html)).toBe(expected);
  });

  const base = {
    decisionAllowed: false,
    rawHasRemote: true,
    perMessageOverride: false,
    senderEmail: " a@b.example ",
    senderName: " Ann ",
  };
  it.each<[string, Partial<typeof base>, unknown]>([
    ["blocked with the name", {}, { kind: "blocked", senderDisplay: "Ann" }],
    ["the address without a name", { senderName: "  " }, { kind: "blocked", senderDisplay: "a@b.example" }],
    ["no address: no sender action", { senderEmail: " " }, { kind: "blocked", senderDisplay: null }],
    ["hidden when allowed", { decisionAllowed: true }, { kind: "hidden" }],
    ["hidden with an override", { perMessageOverride: true }, { kind: "hidden" }],
    ["hidden without remote content", { rawHasRemote: false }, { kind: "hidden" }],
  ])("%s", (_case, over, expected) => {
    expect(computeBannerState({ ...base, ...over })).toEqual(expected);
  });
});
