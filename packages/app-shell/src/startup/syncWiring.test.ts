import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import type { Database } from "@corvanta/database/database";
import { addAccount, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { registerAdapter, getAdapter } from "./adapterRegistry";
import { Reconciler } from "./reconciler";
import type { ReconcilerProjection } from "./reconcilerStore";
import { ShutdownBarrier } from "./shutdownBarrier";
import { startSyncEngine } from "./startSyncEngine";
import { registerNewMailCursorSeeder } from "./syncSeams";

let host: HostHarness;
let db: Database;

beforeAll(async () => {
  host = new HostHarness();
  ({ db } = await openTestMailStore(host));
  await addAccount(db, "a1");
});
afterAll(() => host.close());

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the reconciler over the real store", () => {
  it("turns forty body events inside 16 ms into one projection, and a selection into one at once", async () => {
    const clock = new ManualClock();
    const projections: ReconcilerProjection[] = [];
    const reconciler = new Reconciler(db, (projection) => projections.push(projection), { clock });
    reconciler.start();
    reconciler.setSelectedEmail("a1", "m1");
    await vi.waitFor(() => expect(projections).toHaveLength(1));
    expect(projections[0]).toMatchObject({
      kind: "email_content",
      emailId: "m1",
      body: null,
      attachments: [],
    });

    for (let i = 0; i < 40; i++) db.events.emit({ kind: "email_bodies", accountId: "a1", ids: ["m1"] });
    db.events.emit({ kind: "email_bodies", accountId: "a2", ids: ["m1"] });
    db.events.emit({ kind: "contacts", accountId: "a1", ids: ["c1"] });
    db.events.emit({ kind: "contacts", accountId: "a1", ids: ["c2", "c1"] });
    clock.advance(15);
    await settle();
    expect(projections).toHaveLength(1);
    clock.advance(1);
    await vi.waitFor(() => expect(projections).toHaveLength(3));
    expect(projections.slice(1)).toEqual([
      { kind: "email_content", accountId: "a1", emailId: "m1", body: null, attachments: [] },
      { kind: "contacts", accountId: "a1", ids: ["c1", "c2"] },
    ]);

    db.events.emit({ kind: "accounts" });
    clock.advance(16);
    await vi.waitFor(() => expect(projections).toHaveLength(4));
    expect(projections[3]).toMatchObject({ kind: "accounts", rows: [expect.objectContaining({ id: "a1" })] });
    reconciler.stop();
    expect(clock.pendingTimers).toBe(0);
  });
});

describe("startSyncEngine", () => {
  it("starts once, seeds the new-mail cursor before an adapter is listed, and drains in order on shutdown", async () => {
    const seeded: string[] = [];
    registerNewMailCursorSeeder({
      seed: (accountId) => void seeded.push(`${accountId} listed=${getAdapter(accountId) !== null}`),
    });
    const barrier = new ShutdownBarrier();
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    const engine = startSyncEngine({ db, barrier, clock: new ManualClock(), inputTarget: null });
    expect(startSyncEngine({ db, barrier, inputTarget: null })).toBe(engine);

    registerAdapter("a1", new FakeEmailAdapter({ accountId: "a1" }));
    expect(seeded).toEqual(["a1 listed=false"]);
    await engine.bootstrapFirstPage("a1");

    await barrier.shutdown(2_000);
    const drains = info.mock.calls
      .map(([line]) => String(line))
      .filter((line) => line.startsWith("[shutdown]"));
    expect(drains).toEqual(
      ["vault-flush", "engine-stop", "contact-lookup-dispose", "db-close"].flatMap((label, i) => [
        `[shutdown] drain ${i + 1}/4 "${label}" start`,
        `[shutdown] drain ${i + 1}/4 "${label}" done`,
      ]),
    );
    expect(barrier.signal.aborted).toBe(true);
    await expect(db.accounts.listAll()).rejects.toThrow();
    info.mockRestore();
  });
});
