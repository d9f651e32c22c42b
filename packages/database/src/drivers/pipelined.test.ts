import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { harnessPage, sqlOf, type HostCall } from "../testing/harnessPage";
import type { DesktopSqlDriver } from "./desktopSqlDriver";
import { execPipelinedInTurns, type Statement } from "./pipelined";

let host: HostHarness;
let db: DesktopSqlDriver;
let calls: HostCall[];

beforeEach(async () => {
  host = new HostHarness();
  const harness = harnessPage(host);
  calls = harness.calls;
  db = await harness.page.open(await harness.page.call<string>("corvanta_data_path", { filename: "p.db" }));
  await db.exec("CREATE TABLE t (n INTEGER UNIQUE)");
  calls.length = 0;
});
afterEach(async () => {
  vi.restoreAllMocks();
  await host.close();
});

function* inserts(values: readonly number[], built: string[] = []): Generator<Statement> {
  for (const n of values) {
    built.push(`built ${n}`);
    yield ["INSERT INTO t VALUES (?)", [n]];
  }
}

const stored = async () => (await db.query<{ n: number }>("SELECT n FROM t ORDER BY rowid")).map((r) => r.n);

describe("execPipelinedInTurns", () => {
  it("builds and hands a long run over across tasks, in order, and stores it all", async () => {
    let now = 0;
    // One millisecond a look at the clock: the half-frame budget runs out every few statements.
    vi.spyOn(performance, "now").mockImplementation(() => now++);
    const log: string[] = [];
    const values = Array.from({ length: 40 }, (_, i) => 40 - i);
    await db.transaction((tx) => {
      setTimeout(() => log.push("timer"), 0);
      return execPipelinedInTurns(tx, inserts(values, log));
    });
    const timerAt = log.indexOf("timer");
    expect(timerAt).toBeGreaterThan(0);
    expect(timerAt).toBeLessThan(log.length - 1);
    expect(await stored()).toEqual(values);
    expect(sqlOf(calls).slice(0, 2)).toEqual(["BEGIN", "INSERT INTO t VALUES (?)"]);
  });

  it("sends a short run in the caller's own turn", async () => {
    await db.transaction(async (tx) => {
      const run = execPipelinedInTurns(tx, inserts([1, 2, 3]));
      expect(sqlOf(calls).filter((sql) => sql.startsWith("INSERT"))).toHaveLength(3);
      await run;
    });
    expect(await stored()).toEqual([1, 2, 3]);
  });

  it("rejects with the first failure, and its transaction stores nothing and sends nothing after the rollback", async () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => now++);
    const values = [
      ...Array.from({ length: 20 }, (_, i) => i),
      5,
      ...Array.from({ length: 20 }, (_, i) => 100 + i),
    ];
    await expect(db.transaction((tx) => execPipelinedInTurns(tx, inserts(values)))).rejects.toThrow(
      "UNIQUE constraint failed: t.n",
    );
    const sent = sqlOf(calls);
    expect(sent.at(-1)).toBe("ROLLBACK");
    expect(sent.filter((sql) => sql.startsWith("INSERT"))).toHaveLength(values.length);
    expect(await stored()).toEqual([]);
  });
});
