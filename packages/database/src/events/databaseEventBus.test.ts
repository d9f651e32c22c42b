import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DatabaseDriver } from "../drivers/types";
import { harnessPage } from "../testing/harnessPage";
import type { DatabaseEvent } from "./databaseEvent";
import { DatabaseEventBus } from "./databaseEventBus";

function recording(bus: DatabaseEventBus): DatabaseEvent[] {
  const seen: DatabaseEvent[] = [];
  bus.subscribe((event) => seen.push(event));
  return seen;
}

describe("batches", () => {
  it("merge events of one scope, ids in first-seen order, and dispatch once", async () => {
    const bus = new DatabaseEventBus();
    const seen = recording(bus);
    await bus.withBatch(async (batch) => {
      batch.emit({ kind: "emails", accountId: "a1", ids: ["a"] });
      await Promise.resolve();
      batch.emit({ kind: "emails", accountId: "a1", ids: ["b", "a"], deletedIds: ["z"] });
      batch.emit({ kind: "emails", accountId: "a2", ids: ["c"] });
      expect(seen).toEqual([]);
    });
    expect(seen).toEqual([
      { kind: "emails", accountId: "a1", ids: ["a", "b"], deletedIds: ["z"] },
      { kind: "emails", accountId: "a2", ids: ["c"] },
    ]);
  });

  it("keep an event that names no messages apart, so merging never narrows it to another's ids", async () => {
    const bus = new DatabaseEventBus();
    const seen = recording(bus);
    await bus.withBatch((batch) => {
      batch.emit({ kind: "emails", accountId: "a1" });
      batch.emit({ kind: "emails", accountId: "a1", ids: ["a"] });
      batch.emit({ kind: "emails", accountId: "a1", ids: [] });
      batch.emit({ kind: "emails", accountId: "a1", ids: ["b"] });
    });
    expect(seen).toEqual([
      { kind: "emails", accountId: "a1" },
      { kind: "emails", accountId: "a1", ids: ["a", "b"] },
    ]);
  });

  it("say a write changed only the lists' order while every write merged into the event did", async () => {
    const bus = new DatabaseEventBus();
    const seen = recording(bus);
    await bus.withBatch((batch) => {
      batch.emit({ kind: "emails", accountId: "a1", listOrderOnly: true });
      batch.emit({ kind: "emails", accountId: "a1", listOrderOnly: true });
      batch.emit({ kind: "emails", accountId: "a2", listOrderOnly: true });
      batch.emit({ kind: "emails", accountId: "a2" });
    });
    expect(seen).toEqual([
      { kind: "emails", accountId: "a1", listOrderOnly: true },
      { kind: "emails", accountId: "a2" },
    ]);
  });

  it.each([
    ["rejects", async () => Promise.reject(new Error("boom"))],
    [
      "throws",
      () => {
        throw new Error("boom");
      },
    ],
  ])("dispatch nothing when fn %s; a later event goes at once", async (_, fail) => {
    const bus = new DatabaseEventBus();
    const seen = recording(bus);
    await expect(
      bus.withBatch((batch) => {
        batch.emit({ kind: "emails" });
        return fail();
      }),
    ).rejects.toThrow("boom");
    bus.emit({ kind: "accounts" });
    expect(seen).toEqual([{ kind: "accounts" }]);
  });

  it("keeps reaching later listeners when one throws", () => {
    const bus = new DatabaseEventBus();
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    bus.subscribe(() => {
      throw new Error("listener");
    });
    const seen = recording(bus);
    bus.emit({ kind: "blobs" });
    expect(seen).toHaveLength(1);
    expect(error.mock.calls[0]?.[0]).toBe("[DatabaseEventBus] listener threw:");
    error.mockRestore();
  });
});

describe("write transactions against the real host", () => {
  let host: HostHarness;
  let db: DatabaseDriver;
  beforeEach(async () => {
    host = new HostHarness();
    const { page } = harnessPage(host);
    db = await page.open(await page.call<string>("corvanta_data_path", { filename: "e.db" }));
    await db.exec("CREATE TABLE t (id TEXT PRIMARY KEY)");
  });
  afterEach(() => host.close());

  it("dispatches after COMMIT, when a reader sees the rows", async () => {
    const bus = new DatabaseEventBus();
    const visible: unknown[] = [];
    bus.subscribe((event) => visible.push(db.query("SELECT id FROM t WHERE id = ?", [event.ids?.[0] ?? ""])));
    await bus.transaction(db, async (tx, batch) => {
      await tx.exec("INSERT INTO t VALUES ('m1')");
      batch.emit({ kind: "emails", ids: ["m1"] });
      await tx.transaction(async (inner) => {
        await inner.exec("INSERT INTO t VALUES ('m2')");
        batch.emit({ kind: "emails", ids: ["m2"] });
      });
      expect(visible).toEqual([]);
    });
    expect(visible).toHaveLength(1);
    expect(await visible[0]).toEqual([{ id: "m1" }]);
  });

  it("a failing writer neither drops another writer's events nor leaks its own", async () => {
    const bus = new DatabaseEventBus();
    const seen = recording(bus);
    const good = bus.transaction(db, async (tx, batch) => {
      batch.emit({ kind: "emails", ids: ["good"] });
      await new Promise((done) => setTimeout(done, 20));
      await tx.exec("INSERT INTO t VALUES ('good')");
    });
    const bad = bus.transaction(db, async (tx, batch) => {
      await tx.exec("INSERT INTO t VALUES ('bad')");
      batch.emit({ kind: "emails", ids: ["bad"] });
      await tx.exec("INSERT INTO t VALUES ('good')"); // UNIQUE failure: rolled back
    });
    // Interleaved the other way round too: the failure settles while the good batch is open.
    const failsFirst = bus.withBatch(async (batch) => {
      batch.emit({ kind: "accounts", ids: ["never"] });
      throw new Error("early");
    });
    await expect(failsFirst).rejects.toThrow("early");
    await good;
    await expect(bad).rejects.toThrow(/UNIQUE/);
    expect(seen).toEqual([{ kind: "emails", ids: ["good"] }]);
    expect(await db.query("SELECT id FROM t")).toEqual([{ id: "good" }]);
  });

  it("drops the events of a transaction whose COMMIT fails", async () => {
    await db.exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    await db.exec("CREATE TABLE child (p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    const bus = new DatabaseEventBus();
    const seen = recording(bus);
    const write = bus.transaction(db, async (tx, batch) => {
      await tx.exec("INSERT INTO child VALUES (42)");
      batch.emit({ kind: "contacts" });
    });
    await expect(write).rejects.toThrow(/FOREIGN KEY/);
    expect(seen).toEqual([]);
    expect(await db.query("SELECT p FROM child")).toEqual([]);
  });
});
