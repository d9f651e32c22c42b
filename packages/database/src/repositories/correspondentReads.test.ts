import { describe, expect, it } from "vitest";

import type { Database } from "../database";
import { emailRow, openMailStoreBeforeEach } from "../testing/mailStoreFixtures";

let db: Database;
const ME = "me@example.org";
const person = (address: string, displayName: string | null = null) => ({ address, displayName });

openMailStoreBeforeEach(async (store) => {
  db = store.db;
  await db.emails.insertMany([
    // The user's own messages: their recipients were written to.
    emailRow("s1", {
      from: person(ME, "Me"),
      to: [person("Grace.Hopper@Navy.test", "Grace Hopper")],
      cc: [person("ada@x.test", "")],
      sentAt: 100,
    }),
    emailRow("s2", {
      from: person(" ME@example.org "),
      bcc: [person("ada@x.test", "Ada Lovelace")],
      sentAt: 300,
    }),
    // Received mail: its senders.
    emailRow("r1", { from: person("grant@x.test", "Ulysses Grant"), receivedAt: 900 }),
    emailRow("r2", { from: person("ada@x.test", null), receivedAt: 50 }),
    emailRow("r3", { from: person("news_letter@x.test", "News"), receivedAt: 800 }),
    // A draft names nobody yet.
    emailRow("d1", { from: person(ME), to: [person("gretchen@x.test")], isDraft: true, sentAt: 999 }),
  ]);
});

describe("correspondents", () => {
  it.each([
    ["an address fragment, written-to first, then by date", "gr", ["grace.hopper@navy.test", "grant@x.test"]],
    ["the start of a later word of the name", "lovel", ["ada@x.test"]],
    ["a word's inside is not a name match", "ovelace", []],
    ["LIKE's wildcards as plain text", "s_l", ["news_letter@x.test"]],
    ["the user's own address as a sender", "me@", []],
    ["a blank query", "  ", []],
  ])("finds people by %s", async (_case, query, addresses) => {
    const found = await db.correspondents.matching(query, [ME], 8);
    expect(found.map((c) => c.address)).toEqual(addresses);
  });

  it("gives each person once, with the newest name, and whether the user wrote to them", async () => {
    expect(await db.correspondents.matching("ada", [ME], 8)).toEqual([
      { address: "ada@x.test", name: "Ada Lovelace", writtenTo: true, lastAt: 300 },
    ]);
    expect(await db.correspondents.matching("x.test", [ME], 1)).toHaveLength(1);
  });
});
