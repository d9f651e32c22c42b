import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DatabaseDriver } from "./drivers/types";
import { DatabaseClosingError, ShutdownAwareDriver, statementShape } from "./shutdownAwareDriver";
import { harnessPage, sqlOf } from "./testing/harnessPage";

const slowReports = vi.hoisted(() => [] as Array<{ label: string; ms: number; attrs: unknown }>);
vi.mock("@corvanta/core/observability/slowOperation", () => ({
  reportSlowOperation: (label: string, ms: number, attrs: unknown) => slowReports.push({ label, ms, attrs }),
}));

describe("shutdown against the real host", () => {
  let host: HostHarness;
  beforeEach(() => {
    host = new HostHarness();
  });
  afterEach(() => host.close());

  it("lets statements already sent finish before the connection closes, and refuses later ones", async () => {
    const { page, calls } = harnessPage(host);
    const path = await page.call<string>("corvanta_data_path", { filename: "s.db" });
    const driver = new ShutdownAwareDriver(await page.open(path));
    await driver.exec("CREATE TABLE t (n)");
    const inFlight = driver.transaction(async (tx) => {
      await new Promise((done) => setTimeout(done, 30));
      await tx.exec("INSERT INTO t VALUES (1)");
    });
    const closing = driver.close();
    expect(driver.isShuttingDown).toBe(true);
    await expect(driver.query("SELECT n FROM t")).rejects.toThrow(new DatabaseClosingError());
    await expect(driver.query("SELECT n FROM t")).rejects.toMatchObject({ name: "DatabaseClosingError" });
    await Promise.all([inFlight, closing]);
    expect(calls.map((c) => c.command).slice(-4)).toEqual(["db_exec", "db_exec", "db_exec", "db_close"]);
    expect(sqlOf(calls).slice(-3)).toEqual(["BEGIN", "INSERT INTO t VALUES (1)", "COMMIT"]);
    expect(driver.pendingCount).toBe(0);
    await driver.close(); // a second close does nothing
    expect(calls.filter((c) => c.command === "db_close")).toHaveLength(1);
  });
});

describe("slow statements", () => {
  function timedDriver(tookMs: number): ShutdownAwareDriver {
    let clock = 0;
    const inner = {
      query: async () => {
        clock += tookMs;
        return [];
      },
    } as unknown as DatabaseDriver;
    return new ShutdownAwareDriver(inner, () => clock);
  }

  it.each([
    [300, 1],
    [250, 1],
    [200, 0],
  ])("a %i ms query gives %i reports", async (ms, reports) => {
    slowReports.length = 0;
    const sql = `SELECT  *\n  FROM emails WHERE account_id = ? AND mailbox_id = ? ORDER BY date DESC LIMIT 50`;
    await timedDriver(ms).query(sql, ["secret-parameter"]);
    expect(slowReports).toHaveLength(reports);
    if (reports) {
      expect(slowReports[0]).toEqual({
        label: "db.query",
        ms,
        attrs: { shape: "SELECT * FROM emails WHERE account_id = ? AND mailbox_id = ?" },
      });
      expect(JSON.stringify(slowReports)).not.toContain("secret-parameter");
    }
  });
});

describe("statement shape", () => {
  const wholeText = (sql: string) => sql.replace(/\s+/g, " ").trim().slice(0, 60);
  const longInsert = `INSERT INTO emails (a, b) VALUES ${Array.from({ length: 400 }, () => "(?, ?)").join(", ")}`;
  // Runs of white space across the point where a long text's start is read, a
  // start of nothing but white space, and short texts.
  it.each([
    ["a long multi-row insert", longInsert],
    ["leading white space", `\n\t  ${longInsert}`],
    ["a run across the cut", `${"x".repeat(509)}${" ".repeat(10)}\n${longInsert}`],
    ["a run ending at the cut", `SELECT${" ".repeat(506)}1 ${longInsert}`],
    ["a start of only white space", `${" \n".repeat(400)}SELECT 1 FROM t WHERE a = ?`],
    ["few words after much white space", `SELECT${" ".repeat(600)}a,${" ".repeat(600)}b FROM t`],
    ["a short statement", "  SELECT 1  "],
    ["an empty text", ""],
  ])("is that of the whole text for %s", (_, sql) => {
    expect(statementShape(sql)).toBe(wholeText(sql));
  });
});
