import { describe, expect, it } from "vitest";

import type { Address } from "../models/address";
import { parseAddressList } from "./addressList";

describe("parseAddressList", () => {
  it.each<[string, string, Address[]]>([
    [
      "a quoted name with a comma",
      '"Doe, John" <john@example.com>, jane@example.com',
      [{ email: "john@example.com", name: "Doe, John" }, { email: "jane@example.com" }],
    ],
    [
      "a group, whose members count",
      'Team: a@example.org, "B, b" <b@example.org>;, c@example.net',
      [{ email: "a@example.org" }, { email: "b@example.org", name: "B, b" }, { email: "c@example.net" }],
    ],
    ["an empty group", "undisclosed-recipients:;", []],
    [
      "an encoded-word name",
      "=?UTF-8?B?w6lsaXNl?= <elise@example.org>",
      [{ email: "elise@example.org", name: "élise" }],
    ],
    [
      "an escaped quote in a name",
      '"say \\"hi\\"" <q@example.org>',
      [{ email: "q@example.org", name: 'say "hi"' }],
    ],
    [
      "a comma inside a comment",
      "a@example.org (Doe, A), b@example.org",
      [{ email: "a@example.org", name: "Doe, A" }, { email: "b@example.org" }],
    ],
    ["empty pieces", " , ,a@example.org,, ", [{ email: "a@example.org" }]],
    ["a piece without an address, kept as typed", "bob", [{ email: "bob" }]],
    ["nothing", "", []],
  ])("parses %s", (_what, text, addresses) => {
    expect(parseAddressList(text)).toEqual(addresses);
  });
});
