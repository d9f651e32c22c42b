import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { bytesToBase64 } from "@corvanta/core/utils/base64";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { harnessPage } from "../testing/harnessPage";
import type { DesktopSqlDriver, DesktopSqlPage } from "./desktopSqlDriver";

const KEY = `x'${"ab".repeat(32)}'`;
let host: HostHarness;
let page: DesktopSqlPage;
let db: DesktopSqlDriver;
let path: string;
let opened = 0;

beforeAll(() => {
  host = new HostHarness();
  ({ page } = harnessPage(host));
});
afterAll(() => host.close());
beforeEach(async () => {
  path = await page.call<string>("corvanta_data_path", { filename: `slices-${++opened}.db` });
  db = await page.open(path, { encryptionKey: KEY });
  await db.execBatch(
    "CREATE TABLE cells (id INTEGER PRIMARY KEY, bytes BLOB, n INTEGER); INSERT INTO cells VALUES (1, zeroblob(10), 7);",
  );
});

const cell = { table: "cells", column: "bytes", rowid: 1 };
const of = (...values: number[]) => Uint8Array.from(values);
const stored = async (id = 1) =>
  (await db.queryBytes<{ bytes: Uint8Array | null }>("SELECT bytes FROM cells WHERE id = ?", [id]))[0]?.bytes;

/** One raw call of the host's command inside a transaction, as the driver would send it. */
const sliceCall = (args: Record<string, unknown>) =>
  db.transaction(() => page.call("db_blob_write", { path, ...cell, offset: 0, bytes: "AAAA", ...args }));

describe("a slice written into a BLOB in place", () => {
  it("lands at its offset whatever the order, a later slice over an earlier one winning", async () => {
    await db.transaction(async (tx) => {
      await tx.writeBlobSlice?.(cell, 6, of(6, 7, 8, 9));
      await tx.writeBlobSlice?.(cell, 0, of(0, 1, 2, 3));
      await tx.writeBlobSlice?.(cell, 3, of(30, 40, 50, 60));
      await tx.writeBlobSlice?.(cell, 10, of());
    });
    expect(await stored()).toEqual(of(0, 1, 2, 30, 40, 50, 60, 7, 8, 9));
  });

  it.each([
    {
      refusal: "a slice past the end",
      args: { offset: 8 },
      error: "bytes 8 to 11 lie outside the BLOB of 10 bytes",
    },
    {
      refusal: "an offset past the end",
      args: { offset: 11, bytes: "" },
      error: "bytes 11 to 11 lie outside",
    },
    { refusal: "a negative offset", args: { offset: -1 }, error: "invalid args `offset`" },
    { refusal: "a missing row", args: { rowid: 99 }, error: "no such rowid: 99" },
    { refusal: "a value that is no BLOB", args: { column: "n" }, error: "cannot open value of type integer" },
    { refusal: "a missing column", args: { column: "nothing" }, error: "no such column" },
    {
      refusal: "SQLite's own table",
      args: { table: "sqlite_master", column: "sql" },
      error: "not a table of this store",
    },
    { refusal: "text that is not base64", args: { bytes: "AA=A" }, error: "db_blob_write: invalid base64" },
    { refusal: "a database not open", args: { path: `${path}-none` }, error: "db_blob_write: no open db at" },
  ])("refuses $refusal and writes nothing", async ({ args, error }) => {
    await expect(sliceCall(args)).rejects.toThrow(error);
    expect(await stored()).toEqual(new Uint8Array(10));
  });

  it("is refused outside a transaction, where slices would commit one by one", async () => {
    await expect(
      page.call("db_blob_write", { path, ...cell, offset: 0, bytes: bytesToBase64(of(1)) }),
    ).rejects.toThrow("db_blob_write: a BLOB is written in slices only inside a transaction");
    expect(await stored()).toEqual(new Uint8Array(10));
  });

  it("is undone with its transaction, so a write that fails midway leaves nothing of the row", async () => {
    await expect(
      db.transaction(async (tx) => {
        await tx.exec("INSERT INTO cells VALUES (2, zeroblob(4), 0)");
        await tx.writeBlobSlice?.({ ...cell, rowid: 2 }, 0, of(1, 2));
        await tx.writeBlobSlice?.({ ...cell, rowid: 2 }, 2, of(3, 4, 5));
      }),
    ).rejects.toThrow("bytes 2 to 5 lie outside the BLOB of 4 bytes");
    expect(await stored(2)).toBeUndefined();
  });
});
