import { describe, expect, it } from "vitest";

import { toMailboxRole } from "./mailbox";

describe("toMailboxRole", () => {
  it.each([
    ["inbox", "inbox"],
    ["junk", "spam"],
    ["Junk", "spam"],
    ["spam", "spam"],
    ["starred", "starred"],
    ["important", null],
    ["flagged", null],
    ["", null],
    [null, null],
    [undefined, null],
  ])("%s → %s", (role, expected) => {
    expect(toMailboxRole(role)).toBe(expected);
  });
});
