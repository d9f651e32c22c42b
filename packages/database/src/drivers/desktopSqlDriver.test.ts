import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { harnessPage, sqlOf, type HostCall } from "../testing/harnessPage";
import type { DesktopSqlPage } from "./desktopSqlDriver";
import { readCommitted } from "./readCommitted";

const KEY = `x'${"ab".repeat(32)}'`;
let host: HostHarness;
let page: DesktopSqlPage;
let calls: HostCall[];
let path: string;

beforeEach(async () => {
  host = new HostHarness();
  ({ page, calls } = harnessPage(host));
  path = await page.call<string>("corvanta_data_path", { filename: "t.db" });
});
afterEach(() => host.close());

describe("opening", () => {
  it.each(["t.db", "relative/t.db", "C:t.db"])("refuses the relative path %s", async (p) => {
    await expect(page.open(p)).rejects.toThrow(`[DesktopSqlDriver] absolute path required, got: ${p}`);
  });

  it.each(["C:/d/t.db", "C:\\d\\t.db", "\\\\server\\share\\t.db"])(
    "takes %s as absolute (the host then judges the place)",
    async (p) => {
      await expect(page.open(p)).rejects.toThrow(/not inside the data directory/);
    },
  );

  it("returns the same driver for the same key and calls the host once", async () => {
    const first = await page.open(path, { encryptionKey: KEY });
    expect(await page.open(path, { encryptionKey: KEY })).toBe(first);
    expect(calls.filter((c) => c.command === "db_open")).toHaveLength(1);
  });

  it.each([[{ encryptionKey: `x'${"cd".repeat(32)}'` }], [{}]])(
    "refuses a reopen with another key %#",
    async (other) => {
      await page.open(path, { encryptionKey: KEY });
      await expect(page.open(path, other)).rejects.toThrow(
        `[DesktopSqlDriver] attempted to reopen ${path} with a different encryption key`,
      );
    },
  );

  it("opens a named file beside another only by its bare name", async () => {
    const db = await page.open(path);
    const dir = path.slice(0, path.lastIndexOf("/"));
    await expect(db.openNamed("a/b.db", { location: dir })).rejects.toThrow("bare filename");
    await expect(db.openNamed("b.db", { location: "rel" })).rejects.toThrow("absolute directory");
    const named = await db.openNamed("b.db", { location: `${dir}/` });
    await named.exec("CREATE TABLE x (a)");
    expect(calls.at(-2)?.args).toEqual({ path: `${dir}/b.db` });
  });
});

describe("values", () => {
  it("carries big integers, bytes and non-finite numbers the way the host stores them", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE v (a, b, c, d, e)");
    await db.exec("INSERT INTO v VALUES (?, ?, ?, ?, ?)", [
      2n ** 60n,
      BigInt(Number.MAX_SAFE_INTEGER),
      Uint8Array.of(0, 1, 255),
      Number.NaN,
      true,
    ]);
    const [row] = await db.query("SELECT typeof(a) AS ta, a, b, typeof(c) AS tc, c, d, e FROM v");
    expect(row).toEqual({
      ta: "text",
      a: "1152921504606846976",
      b: Number.MAX_SAFE_INTEGER,
      tc: "blob",
      c: [0, 1, 255],
      d: null,
      e: 1,
    });
  });
});

describe("bytes", () => {
  const patterned = (length: number) => Uint8Array.from({ length }, (_, i) => (i * 131 + (i >> 8)) % 256);
  const hexOf = (bytes: Uint8Array) => Buffer.from(bytes).toString("hex").toUpperCase();

  // Lengths on each side of a base64 group and of the encoder's slice, and a large argument.
  it.each([0, 1, 2, 3, 32_768, 32_770, 3 * 1024 * 1024 + 1])(
    "stores %i bytes as the same BLOB the host reads back",
    async (length) => {
      const db = await page.open(path);
      await db.exec("CREATE TABLE b (data)");
      const bytes = patterned(length);
      await db.exec("INSERT INTO b VALUES (?)", [bytes]);
      const [row] = await db.query<{ type: string; hex: string }>(
        "SELECT typeof(data) AS type, hex(data) AS hex FROM b",
      );
      expect(row).toEqual({ type: "blob", hex: hexOf(bytes) });
    },
  );

  it.each([0, 1, 2, 3, 32_768, 32_770, 3 * 1024 * 1024 + 1])(
    "reads %i stored bytes back as the same bytes, compactly, in and out of a transaction",
    async (length) => {
      const db = await page.open(path);
      await db.exec("CREATE TABLE b (data)");
      const bytes = patterned(length);
      await db.exec("INSERT INTO b VALUES (?)", [bytes]);
      calls.length = 0;
      const [outside] = await db.queryBytes<{ data: unknown }>("SELECT data FROM b");
      const [inside] = await db.transaction(
        async (tx) => (await tx.queryBytes?.<{ data: unknown }>("SELECT data FROM b")) ?? [],
      );
      for (const row of [outside, inside]) {
        expect(row?.data).toBeInstanceOf(Uint8Array);
        expect(hexOf(row?.data as Uint8Array)).toBe(hexOf(bytes));
      }
      expect(calls.filter((c) => c.command === "db_query").map((c) => c.args.compactBytes)).toEqual([
        true,
        true,
      ]);
    },
  );

  it("leaves every other value of a compact read as the host answers it", async () => {
    const db = await page.open(path);
    const sql = `SELECT NULL AS n, 7 AS i, 2.5 AS r, 'x' AS t, '{"__bytes":"AA=="}' AS tagLikeText,
      json_object('__bytes', 'AA==') AS jsonText, x'00FF' AS b`;
    const [compact] = await db.queryBytes(sql);
    const [plain] = await db.query(sql);
    expect(plain).toMatchObject({ b: [0, 255] });
    expect(compact).toEqual({ ...plain, b: Uint8Array.of(0, 255) });
  });
});

describe("transactions", () => {
  it("run one after another in request order, and a plain statement waits for those before it", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE t (n)");
    calls.length = 0;
    const slow = (n: number) =>
      db.transaction(async (tx) => {
        await new Promise((done) => setTimeout(done, 20));
        await tx.exec("INSERT INTO t VALUES (?)", [n]);
      });
    await Promise.all([slow(1), db.exec("INSERT INTO t VALUES (9)"), slow(2)]);
    expect(sqlOf(calls)).toEqual([
      "BEGIN",
      "INSERT INTO t VALUES (?)",
      "COMMIT",
      "INSERT INTO t VALUES (9)",
      "BEGIN",
      "INSERT INTO t VALUES (?)",
      "COMMIT",
    ]);
  });

  it("sends a plain statement in the caller's own turn when no transaction is queued", async () => {
    const db = await page.open(path);
    calls.length = 0;
    // The caller's work after the call runs while the host answers, not before the statement leaves.
    const reads = [db.query("SELECT 1 AS n"), db.query("SELECT 2 AS n")];
    expect(sqlOf(calls)).toEqual(["SELECT 1 AS n", "SELECT 2 AS n"]);
    expect(await Promise.all(reads)).toEqual([[{ n: 1 }], [{ n: 2 }]]);
  });

  it("joins a nested transaction to the outer one without a second BEGIN", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE t (n)");
    calls.length = 0;
    await db.transaction((tx) => tx.transaction((inner) => inner.exec("INSERT INTO t VALUES (1)")));
    expect(sqlOf(calls)).toEqual(["BEGIN", "INSERT INTO t VALUES (1)", "COMMIT"]);
  });

  it("rolls back a failing body and rejects with the body's error, and the path stays usable", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE t (n UNIQUE)");
    const failing = db.transaction(async (tx) => {
      await tx.exec("INSERT INTO t VALUES (1)");
      await tx.exec("INSERT INTO t VALUES (1)");
    });
    await expect(failing).rejects.toThrow("UNIQUE constraint failed: t.n");
    expect(sqlOf(calls).at(-1)).toBe("ROLLBACK");
    await db.transaction((tx) => tx.exec("INSERT INTO t VALUES (2)"));
    expect(await db.query("SELECT n FROM t")).toEqual([{ n: 2 }]);
  });

  it.each([
    ["a failure ended it", "INSERT INTO t VALUES (1)", [{ n: 1 }]],
    ["it resolved", "INSERT INTO t VALUES (3)", [{ n: 1 }, { n: 3 }]],
  ])(
    "sends nothing that a body issues once it has settled (%s): it would run outside the transaction",
    async (_case, statement, rows) => {
      const db = await page.open(path);
      await db.exec("CREATE TABLE t (n UNIQUE)");
      await db.exec("INSERT INTO t VALUES (1)");
      let lateError: unknown;
      const run = db.transaction(async (tx) => {
        // Left running by the body: its statement comes after the body has settled.
        void (async () => {
          await new Promise((done) => setTimeout(done, 30));
          await tx.exec("INSERT INTO t VALUES (2)").catch((error: unknown) => (lateError = error));
        })();
        await tx.exec(statement);
      });
      await run.catch(() => undefined);
      await vi.waitFor(() => expect(lateError).toBeDefined(), { timeout: 10_000 });
      expect(String(lateError)).toContain("[DesktopSqlDriver] statement after its transaction ended");
      expect(await db.query("SELECT n FROM t ORDER BY n")).toEqual(rows);
      expect(sqlOf(calls)).not.toContain("INSERT INTO t VALUES (2)");
    },
  );

  it("sends the body's statements behind BEGIN without waiting for its answer", async () => {
    let answerBegin: (() => void) | undefined;
    const held = new Promise<void>((done) => (answerBegin = done));
    const { page: slowPage, calls: sent } = harnessPage({
      onEvent: (handler) => host.onEvent(handler),
      onChannelMessage: (handler) => host.onChannelMessage(handler),
      invoke: async (command, argsJson) => {
        const answer = await host.invoke(command, argsJson);
        if ((JSON.parse(argsJson) as { sql?: string }).sql === "BEGIN") await held;
        return answer;
      },
    });
    const db = await slowPage.open(path);
    await db.exec("CREATE TABLE t (n)");
    const run = db.transaction((tx) => tx.exec("INSERT INTO t VALUES (1)"));
    await vi.waitFor(() => expect(sqlOf(sent)).toContain("INSERT INTO t VALUES (1)"), { timeout: 10_000 });
    expect(sqlOf(sent)).not.toContain("COMMIT");
    answerBegin?.();
    await run;
    expect(await db.query("SELECT n FROM t")).toEqual([{ n: 1 }]);
    expect(sent.filter((c) => c.args.inTransaction === true).map((c) => c.args.sql)).toEqual([
      "INSERT INTO t VALUES (1)",
      "COMMIT",
    ]);
  });

  it("runs nothing of its body inside another window's transaction when its BEGIN is refused", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE t (v)");
    const { page: calendarPage } = harnessPage(host.forWindow("calendar"));
    const calendar = await calendarPage.open(path);
    await calendar.exec("BEGIN");
    await calendar.exec("INSERT INTO t VALUES ('calendar')");
    await expect(db.transaction((tx) => tx.exec("INSERT INTO t VALUES ('main')"))).rejects.toThrow(
      "cannot start a transaction within a transaction",
    );
    // Its ROLLBACK was refused too: the other window's transaction is whole.
    await calendar.exec("COMMIT");
    expect(await db.query("SELECT v FROM t")).toEqual([{ v: "calendar" }]);
  });

  it("ends a transaction its own window left open when its BEGIN is refused, and works after", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE t (v)");
    await db.execBatch("BEGIN; INSERT INTO t VALUES ('left open');");
    await expect(db.transaction((tx) => tx.exec("INSERT INTO t VALUES ('body')"))).rejects.toThrow(
      "cannot start a transaction within a transaction",
    );
    await db.transaction((tx) => tx.exec("INSERT INTO t VALUES ('next')"));
    expect(await db.query("SELECT v FROM t")).toEqual([{ v: "next" }]);
  });

  it("keeps every driver object of a path on one chain", async () => {
    const a = await page.open(path);
    await a.exec("CREATE TABLE t (n)");
    const b = await a.openNamed("t.db", { location: path.slice(0, path.lastIndexOf("/")) });
    expect(b).toBe(a);
    calls.length = 0;
    let release: (() => void) | undefined;
    const held = a.transaction(() => new Promise<void>((done) => (release = done)));
    const read = b.query("SELECT 1 AS one");
    // The body starts once BEGIN has gone out; the read waits for the whole transaction.
    await vi.waitFor(() => expect(release).toBeTypeOf("function"), { timeout: 10_000 });
    expect(sqlOf(calls)).toEqual(["BEGIN"]);
    release?.();
    await Promise.all([held, read]);
    expect(sqlOf(calls)).toEqual(["BEGIN", "COMMIT", "SELECT 1 AS one"]);
  });
});

describe("reads of the last commit", () => {
  it("are answered while a transaction holds the path, and see only what was committed", async () => {
    const db = await page.open(path, { encryptionKey: KEY });
    await db.exec("CREATE TABLE t (n)");
    await db.exec("INSERT INTO t VALUES (1)");
    let release: (() => void) | undefined;
    const held = db.transaction(async (tx) => {
      await tx.exec("INSERT INTO t VALUES (2)");
      // The transaction's own reads see its write.
      expect(await readCommitted(tx, "SELECT count(*) AS n FROM t")).toEqual([{ n: 2 }]);
      await new Promise<void>((done) => (release = done));
    });
    await vi.waitFor(() => expect(release).toBeTypeOf("function"), { timeout: 10_000 });
    const plain = db.query("SELECT count(*) AS n FROM t");
    expect(await db.queryCommitted("SELECT count(*) AS n FROM t")).toEqual([{ n: 1 }]);
    release?.();
    await held;
    expect(await plain).toEqual([{ n: 2 }]);
    expect(await db.queryCommitted("SELECT count(*) AS n FROM t")).toEqual([{ n: 2 }]);
  });

  it("cannot write", async () => {
    const db = await page.open(path);
    await db.exec("CREATE TABLE t (n)");
    await expect(db.queryCommitted("DELETE FROM t RETURNING n")).rejects.toThrow(
      "only a read runs on a reader connection",
    );
  });
});

describe("two databases", () => {
  it("answers a read of one while a long write runs on the other, and keeps each one's order", async () => {
    const other = await page.open(await page.call<string>("corvanta_data_path", { filename: "other.db" }));
    const db = await page.open(path);
    await other.exec("CREATE TABLE t (n)");
    const settled: string[] = [];
    const longWrite = other
      .exec(
        `INSERT INTO t WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000000)
         SELECT i FROM k`,
      )
      .then(() => settled.push("long write"));
    const countAfter = other.query<{ n: number }>("SELECT count(*) AS n FROM t");
    const noOp = db.query("SELECT 1").then(() => settled.push("no-op"));
    await Promise.all([longWrite, noOp]);
    expect(settled).toEqual(["no-op", "long write"]);
    expect(await countAfter).toEqual([{ n: 3_000_000 }]);
  });
});
