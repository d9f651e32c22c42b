import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { Janitor } from "@corvanta/core/sync/blobs/janitor";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, openTestMailStore } from "../testing/mailStoreFixtures";

let host: HostHarness;
let db: Database;
const DAY = 86_400_000;
const NOW = Date.now();

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  await addAccount(db);
});

describe("sender photos", () => {
  it("upserts, looks up, lists by key and deletes per source", async () => {
    const repo = db.senderPhotos;
    await repo.upsert("domain", "shop.test", "a".repeat(64), 100);
    await repo.upsert("domain", "mail.shop.test", null, 200);
    await repo.upsert("google-person", "shop.test", null, 300);
    await repo.upsert("domain", "shop.test", "b".repeat(64), 400);

    expect(await repo.lookup("domain", "shop.test")).toEqual({ sha: "b".repeat(64), fetchedAt: 400 });
    expect(await repo.lookup("domain", "mail.shop.test")).toEqual({ sha: null, fetchedAt: 200 });
    expect(await repo.lookup("owa-user", "shop.test")).toBeNull();
    expect((await repo.listAll("domain")).map((row) => row.key)).toEqual(["mail.shop.test", "shop.test"]);
    expect(await repo.listAll("google-person")).toEqual([
      { source: "google-person", key: "shop.test", sha: null, fetchedAt: 300 },
    ]);

    await repo.delete("domain", "shop.test");
    expect(await repo.lookup("domain", "shop.test")).toBeNull();
    expect(await repo.lookup("google-person", "shop.test")).not.toBeNull();
  });

  it("lists keys fetched before the TTL, oldest first, up to the limit", async () => {
    const repo = db.senderPhotos;
    for (const [key, at] of [
      ["c.test", 30],
      ["a.test", 10],
      ["b.test", 20],
      ["fresh.test", 95],
    ] as const)
      await repo.upsert("domain", key, null, at);
    expect(await repo.listStale("domain", 10, 100, 10)).toEqual(["a.test", "b.test", "c.test"]);
    expect(await repo.listStale("domain", 10, 100, 2)).toEqual(["a.test", "b.test"]);
    expect(await repo.listStale("owa-user", 10, 100, 10)).toEqual([]);
  });

  it("keeps the blobs it names through the janitor's sweeps and the zero-reference delete", async () => {
    const blobs = createInlineBlobStore(db);
    const put = async (text: string) => {
      const { sha } = await blobs.put(new TextEncoder().encode(text), "image/png");
      await db.driver.exec("UPDATE blobs SET last_accessed_at = ? WHERE id = ?", [NOW - 30 * DAY, sha]);
      return sha;
    };
    const logo = await put("logo");
    const person = await put("person");
    const stray = await put("stray");
    await db.senderPhotos.upsert("domain", "shop.test", logo, NOW);
    await db.senderPhotos.upsert("google-person", "a@gmail.com", person, NOW);

    // A cap of zero bytes makes the janitor evict everything it may.
    const result = await new Janitor({ db, blobStore: blobs, sizeCapBytes: 0, now: () => NOW }).sweep();
    expect(result.orphansDeleted).toBe(1);
    expect(await blobs.get(stray)).toBeNull();
    await db.blobs.deleteUnreferencedNow();
    for (const sha of [logo, person]) expect(await blobs.readBytes(sha)).not.toBeNull();

    // Once no row names it, the next sweep may take it.
    await db.senderPhotos.delete("domain", "shop.test");
    expect(await db.blobs.deleteUnreferencedNow()).toEqual([logo]);
  });
});
