import { describe, expect, it } from "vitest";

import type { ImageProxyClient } from "@corvanta/core/features/imageProxy/imageProxyClient";

import {
  type AccountNameSource,
  guessUserAvatarDisplayName,
  initialsFromAddress,
  OTHER_CONTACTS_SCOPE,
  shouldShowSenderAvatarsScopeBanner,
  userAvatarInitials,
  userPictureUri,
} from "./userAvatar";

function account(
  email: string,
  displayName: string,
  more: Partial<AccountNameSource> = {},
): AccountNameSource {
  return { provider: "imap", email, displayName, identities: [], ...more };
}

describe("guessUserAvatarDisplayName", () => {
  it.each<[string, AccountNameSource[], string]>([
    ["a name matching the address", [account("jane.doe@x.test", "Jane Doe")], "Jane Doe"],
    [
      "a company name loses to the person",
      [account("jane.doe@x.test", "Acme Support"), account("jdoe@y.test", "Jane Doe")],
      "Jane Doe",
    ],
    [
      "an identity's name counts",
      [
        account("sam.lee@x.test", "Inbox", {
          identities: [
            { id: "i", accountId: "a", email: "sam.lee@x.test", displayName: "Sam Lee", isPrimary: true },
          ],
        }),
      ],
      "Sam Lee",
    ],
    ["initials alone do not count", [account("ab.cd@x.test", "AB CD")], "Ab Cd"],
    [
      "a Google account wins a tie",
      [
        account("jane.doe@x.test", "Jane Doe"),
        account("jane.doe@gmail.com", "Jane Marie Doe", { provider: "google" }),
      ],
      "Jane Marie Doe",
    ],
    [
      "without a name, the addresses' parts",
      [account("maria.lopez99@x.test", "maria.lopez99@x.test")],
      "Maria Lopez",
    ],
    ["nothing to go by", [account("x@y.test", "")], "x@y.test"],
  ])("%s", (_, accounts, expected) => {
    expect(guessUserAvatarDisplayName(accounts)).toBe(expected);
  });
});

describe("the me avatar", () => {
  it.each<[string, Parameters<typeof userAvatarInitials>[0], AccountNameSource[], string]>([
    [
      "a signed-in user with both names",
      { firstName: "ada", lastName: "Byron", email: "a@x.test" },
      [],
      "AB",
    ],
    ["one name given", { firstName: "Cher", lastName: null, email: "c@x.test" }, [], "CH"],
    ["no name: the address", { firstName: null, lastName: null, email: "mary_ann@x.test" }, [], "MA"],
    ["signed out: the guessed name", null, [account("jane.doe@x.test", "Jane Doe")], "JD"],
    ["nothing at all", null, [], "?"],
  ])("%s", (_, user, accounts, expected) => {
    expect(userAvatarInitials(user, accounts)).toBe(expected);
  });

  it("initials from an address without separators take its first two characters", () => {
    expect(initialsFromAddress("zed@x.test")).toBe("ZE");
  });

  const signer = (signUrls: ImageProxyClient["signUrls"]): ImageProxyClient => ({ signUrls });
  const PICTURE = "https://lh3.googleusercontent.com/a/photo";
  it.each<[string, ImageProxyClient | null, string | null]>([
    ["no proxy: the picture as it is", null, PICTURE],
    [
      "signed: the proxy's URL",
      signer(async () => ({ signed: { [PICTURE]: "https://api.test/api/img-proxy/1" }, expiresAt: 1 })),
      "https://api.test/api/img-proxy/1",
    ],
    ["a failing signer: initials, never the raw URL", signer(async () => null), null],
    ["a partial signing: initials", signer(async () => ({ signed: {}, expiresAt: 1 })), null],
  ])("%s", async (_, proxy, expected) => {
    expect(await userPictureUri(PICTURE, proxy)).toBe(expected);
  });
});

describe("shouldShowSenderAvatarsScopeBanner", () => {
  const tokens = (scope: string) => ({
    accessToken: "",
    refreshToken: "",
    expiresAt: new Date(0),
    scope,
    tokenType: "",
  });
  it.each<[string, "google" | "imap", string, Record<string, true>, boolean]>([
    ["a Google account without the scope", "google", "openid email", {}, true],
    ["with the scope", "google", `openid ${OTHER_CONTACTS_SCOPE}`, {}, false],
    ["dismissed", "google", "openid", { g1: true }, false],
    ["not Google", "imap", "", {}, false],
  ])("%s", (_, provider, scope, dismissed, expected) => {
    expect(shouldShowSenderAvatarsScopeBanner({ id: "g1", provider, tokens: tokens(scope) }, dismissed)).toBe(
      expected,
    );
  });
});
