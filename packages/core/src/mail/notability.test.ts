import { describe, expect, it } from "vitest";

import type { Address } from "../models/address";
import { emptyContactEmailsLookup } from "./contactEmails";
import { computeNotability } from "./notability";

const ME = "me@example.com";
const ctx = { accountEmail: ME, contactEmails: new Set(["friend@example.com", ME]) };

function mail(from: string, to: string[], isStarred = false, cc: string[] = []) {
  const addresses = (list: string[]): Address[] => list.map((email) => ({ email }));
  return { from: { email: from }, to: addresses(to), cc: addresses(cc), isStarred };
}

describe("computeNotability", () => {
  it.each([
    ["a stranger to someone else", mail("x@example.com", ["y@example.com"]), 0],
    ["a stranger to me", mail("x@example.com", [ME]), 2],
    ["a stranger with me in Cc, in another case", mail("x@example.com", [], false, ["ME@Example.com"]), 2],
    ["a contact, in another case", mail("Friend@Example.com", ["y@example.com"]), 10],
    ["a starred contact to me", mail("friend@example.com", [ME], true), 15],
    ["me to me, starred, and myself a contact", mail(ME, [ME], true), 25],
  ])("%s scores %i", (_case, email, score) => {
    expect(computeNotability(email, ctx)).toBe(score);
  });

  it("scores me to me, starred, at 15 without contacts", () => {
    expect(computeNotability(mail(ME, [ME], true), { accountEmail: ME, contactEmails: new Set() })).toBe(15);
  });

  it("never matches an unknown sender to an unknown account address", () => {
    expect(computeNotability(mail("", [""]), { accountEmail: "", contactEmails: new Set([""]) })).toBe(0);
  });

  it("has an empty lookup", async () => {
    expect((await emptyContactEmailsLookup.get("a")).size).toBe(0);
  });
});
