import { describe, expect, it } from "vitest";

import { resolveSenderName } from "./senderName";

const account = {
  email: "me@example.com",
  displayName: "Account Name",
  settings: { displayName: "Settings Name" },
};

describe("resolveSenderName", () => {
  it.each<[string, string | null, string, typeof account | Omit<typeof account, "settings">, string]>([
    ["the identity's name first", " Ida ", "ida@example.com", account, "Ida"],
    [
      "an identity name that is its address in upper case falls through",
      "IDA@EXAMPLE.COM",
      "ida@example.com",
      account,
      "Settings Name",
    ],
    ["a blank identity name falls through", "  ", "ida@example.com", account, "Settings Name"],
    ["no identity name falls through", null, "ida@example.com", account, "Settings Name"],
    [
      "then the account's name",
      null,
      "ida@example.com",
      { ...account, settings: { displayName: "me@example.com" } },
      "Account Name",
    ],
    [
      "without settings, the account's name",
      "",
      "ida@example.com",
      { email: "me@example.com", displayName: "Account Name" },
      "Account Name",
    ],
    [
      "never an address",
      "",
      "ida@example.com",
      {
        email: "me@example.com",
        displayName: "ME@example.com",
        settings: { displayName: "ida@example.com" },
      },
      "",
    ],
  ])("%s", (_case, name, email, acc, expected) => {
    expect(resolveSenderName(name, email, acc)).toBe(expected);
  });
});
