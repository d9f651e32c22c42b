import { beforeEach, describe, expect, it } from "vitest";

import type { Database } from "../database";
import {
  addAccount,
  emailRow,
  openMailStoreBeforeEach,
  type TestMailStore,
} from "../testing/mailStoreFixtures";
import type { AttachmentRow } from "./attachmentRepo";

let store: TestMailStore;
let db: Database;

openMailStoreBeforeEach(async (opened) => {
  store = opened;
  db = opened.db;
  await db.emails.insertMany([emailRow("m1")]);
});

const refCounts = async () =>
  Object.fromEntries(
    (
      await db.driver.query<{ id: string; ref_count: number }>("SELECT id, ref_count FROM blobs ORDER BY id")
    ).map((row) => [row.id, row.ref_count]),
  );

const part = (id: string, blobRef: string | null, filename = `${id}.bin`): AttachmentRow => ({
  accountId: "a1",
  emailId: "m1",
  id,
  filename,
  contentType: "application/octet-stream",
  size: 2,
  inline: false,
  contentId: null,
  blobRef,
});

describe("blobs", () => {
  it("keeps the first content of an id and refreshes only its access time", async () => {
    await db.blobs.putInline("b1", "image/png", new Uint8Array([1, 2]));
    const first = await db.blobs.get("b1");
    await new Promise((done) => setTimeout(done, 5));
    await db.blobs.putInline("b1", "text/plain", new Uint8Array([9]));
    const second = await db.blobs.get("b1");
    expect(second).toMatchObject({
      contentType: "image/png",
      bytes: new Uint8Array([1, 2]),
      size: 2,
      refCount: 0,
    });
    expect(second?.createdAt).toBe(first?.createdAt);
    expect(second?.lastAccessedAt).toBeGreaterThan(first?.lastAccessedAt ?? Infinity);
    await db.blobs.putFile("b2", "video/mp4", 1_000, "/blobs/b2");
    expect(await db.blobs.get("b2")).toMatchObject({ bytes: null, filePath: "/blobs/b2", size: 1_000 });
  });

  it("counts references by hand without going below zero", async () => {
    await db.blobs.putInline("b1", "image/png", new Uint8Array([1]));
    await db.blobs.incRef("b1");
    await db.blobs.decRef("b1");
    await db.blobs.decRef("b1");
    expect(await refCounts()).toEqual({ b1: 0 });
  });

  it("deletes only unreferenced blobs, keeping one a contact still shows as its photo", async () => {
    for (const id of ["free", "used", "photo"])
      await db.blobs.putInline(id, "image/png", new Uint8Array([1]));
    await db.attachments.setForEmail("a1", "m1", [part("p1", "used")]);
    await db.driver.exec(
      "INSERT INTO contacts (account_id, id, display_name, etag, updated_at, photo_sha) VALUES ('a1', 'c1', 'C', 'e', 1, 'photo')",
    );
    store.events.length = 0;
    expect(await db.blobs.deleteUnreferencedNow()).toEqual(["free"]);
    expect(Object.keys(await refCounts())).toEqual(["photo", "used"]);
    expect(store.events).toEqual([{ kind: "blobs", ids: ["free"], deletedIds: ["free"] }]);
    expect(await db.blobs.deleteUnreferencedNow()).toEqual([]);
  });

  it("deletes a blob with the cached images that point at it", async () => {
    await db.blobs.putInline("b1", "image/png", new Uint8Array([1]));
    await db.remoteImages.upsert("a1", "https://example.org/a.png", "b1");
    await db.blobs.delete("b1");
    expect(await db.remoteImages.get("a1", "https://example.org/a.png")).toBeNull();
  });
});

describe("bodies", () => {
  it("inserts, then replaces both texts", async () => {
    await db.bodies.upsert("a1", "m1", "one", "<p>one</p>");
    await db.bodies.upsert("a1", "m1", "two", "");
    expect(await db.bodies.get("a1", "m1")).toEqual({ bodyText: "two", bodyHtml: "" });
    expect(await db.bodies.get("a1", "m2")).toBeNull();
    expect(store.events.at(-1)).toEqual({ kind: "email_bodies", accountId: "a1", ids: ["m1"] });
  });
});

describe("attachments", () => {
  beforeEach(async () => {
    for (const id of ["b1", "b2"]) await db.blobs.putInline(id, "image/png", new Uint8Array([1]));
  });

  it("stores the last of two rows with one id", async () => {
    await db.attachments.setForEmail("a1", "m1", [part("p1", "b1", "first"), part("p1", "b2", "second")]);
    expect(await db.attachments.listForEmail("a1", "m1")).toEqual([part("p1", "b2", "second")]);
    expect(await refCounts()).toEqual({ b1: 0, b2: 1 });
  });

  it.each([
    { name: "the same list", next: ["b1", "b2"], counts: { b1: 1, b2: 1 } },
    { name: "a list without b2", next: ["b1"], counts: { b1: 1, b2: 0 } },
    { name: "a list of b2 twice", next: ["b2", "b2"], counts: { b1: 0, b2: 2 } },
  ])("replacing the attachments with $name leaves counts $counts", async ({ next, counts }) => {
    await db.attachments.setForEmail("a1", "m1", [part("p1", "b1"), part("p2", "b2")]);
    await db.attachments.setForEmail(
      "a1",
      "m1",
      next.map((blob, at) => part(`p${at + 1}`, blob)),
    );
    expect(await refCounts()).toEqual(counts);
  });

  it("moves a reference when the downloaded bytes are recorded, and drops it with the message", async () => {
    await db.attachments.setForEmail("a1", "m1", [part("p1", null)]);
    await db.attachments.setBlobRef("a1", "m1", "p1", "b1");
    await db.attachments.setBlobRef("a1", "m1", "p1", "b2");
    expect(await refCounts()).toEqual({ b1: 0, b2: 1 });
    await db.emails.deleteMany("a1", ["m1"]);
    expect(await refCounts()).toEqual({ b1: 0, b2: 0 });
  });
});

describe("a thread's contents read at once", () => {
  // More messages than one statement takes, so the reads span two of them.
  const ids = Array.from({ length: 620 }, (_, i) => `t${i}`);

  beforeEach(async () => {
    await addAccount(db, "a2");
    await db.emails.insertMany([
      ...ids.map((id) => emailRow(id)),
      emailRow("t0", { accountId: "a2" }),
      emailRow("bare"),
    ]);
    for (const id of ["t0", "t619"]) await db.bodies.upsert("a1", id, `text ${id}`, `<p>${id}</p>`);
    await db.bodies.upsert("a2", "t0", "other account", "");
    await db.attachments.setForEmail("a1", "t619", [
      { ...part("p2", null), emailId: "t619" },
      { ...part("p1", null), emailId: "t619" },
    ]);
    await db.attachments.setForEmail("a2", "t0", [part("x", null)]);
    await db.emailMailboxes.setMemberships("a1", "t0", ["INBOX", "Archive"]);
    await db.emailMailboxes.setMemberships("a1", "t619", ["INBOX"]);
    await db.emailMailboxes.setMemberships("a2", "t0", ["Trash"]);
  });

  it("gives each message of the account its own bodies, attachments and folders, and nothing for the rest", async () => {
    const asked = [...ids, "bare", "t0", "missing"];
    const bodies = await db.bodies.getMany("a1", asked);
    expect(Object.fromEntries(bodies)).toEqual({
      t0: { bodyText: "text t0", bodyHtml: "<p>t0</p>" },
      t619: { bodyText: "text t619", bodyHtml: "<p>t619</p>" },
    });
    const attachments = await db.attachments.listForEmails("a1", asked);
    expect(attachments.get("t619")?.map((row) => row.id)).toEqual(["p1", "p2"]);
    expect(attachments.get("t0")).toEqual([]);
    expect(attachments.size).toBe(ids.length + 2);
    const folders = await db.emailMailboxes.listMemberships("a1", asked);
    expect(folders.get("t0")).toEqual(["Archive", "INBOX"]);
    expect(folders.get("t619")).toEqual(["INBOX"]);
    expect(folders.get("bare")).toEqual([]);
    expect(folders.size).toBe(ids.length + 2);
  });

  it("reads nothing for no messages", async () => {
    expect((await db.bodies.getMany("a1", [])).size).toBe(0);
    expect((await db.attachments.listForEmails("a1", [])).size).toBe(0);
    expect((await db.emailMailboxes.listMemberships("a1", [])).size).toBe(0);
  });
});

describe("remote images", () => {
  const url = "https://example.org/logo.png";

  it("moves one reference from the old blob to the new, keeping the fetch time", async () => {
    for (const id of ["old", "new"]) await db.blobs.putInline(id, "image/png", new Uint8Array([1]));
    await db.remoteImages.upsert("a1", url, "old");
    const first = await db.remoteImages.get("a1", url);
    await db.remoteImages.upsert("a1", url, "old");
    expect(await refCounts()).toEqual({ new: 0, old: 1 });
    await new Promise((done) => setTimeout(done, 5));
    await db.remoteImages.upsert("a1", url, "new");
    expect(await refCounts()).toEqual({ new: 1, old: 0 });
    const second = await db.remoteImages.get("a1", url);
    expect(second).toMatchObject({ blobRef: "new", fetchedAt: first?.fetchedAt });
    expect(second?.lastAccessedAt).toBeGreaterThan(first?.lastAccessedAt ?? Infinity);
    expect(store.events.at(-1)).toEqual({ kind: "remote_images", accountId: "a1" });
  });

  it("reads the cached ones among hundreds of URLs, repeated ones once, only the account's own", async () => {
    await db.blobs.putInline("b", "image/png", new Uint8Array([1]));
    await addAccount(db, "a2");
    const urls = Array.from({ length: 900 }, (_, i) => `https://example.org/${i}.png`);
    const cached = [urls[0], urls[450], urls[899]].filter((u): u is string => u !== undefined);
    for (const each of cached) await db.remoteImages.upsert("a1", each, "b");
    await db.remoteImages.upsert("a2", urls[1] ?? "", "b");

    const found = await db.remoteImages.getMany("a1", [...urls, ...cached]);
    expect([...found.keys()].sort()).toEqual([...cached].sort());
    expect(found.get(cached[1] ?? "")).toMatchObject({ accountId: "a1", blobRef: "b" });
  });
});
