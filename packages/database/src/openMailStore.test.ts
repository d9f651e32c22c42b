import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { setLogSink, resetLogSink, setLogLevels } from "@corvanta/core/observability/logger";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { DATABASE_ENCRYPTION_KEY_STORAGE_KEY as KEY_NAME } from "./encryptionKey";
import { LOCAL_QUEUES, SCHEMA_VERSION_TABLE, TEST_MIGRATIONS } from "./testing/testMigrations";
import { Migrator } from "./migrator";
import { openMailStore } from "./openMailStore";
import { harnessPage, memorySecrets } from "./testing/harnessPage";

const KEY = `x'${"5a".repeat(32)}'`;
let host: HostHarness;
let dataDir: string;
const logged: string[] = [];

beforeEach(async () => {
  host = new HostHarness();
  dataDir = await harnessPage(host).page.call<string>("corvanta_data_path", { filename: "" });
  logged.length = 0;
  setLogLevels({ "*": "debug" });
  setLogSink((level, ns, message, data) =>
    logged.push(`${level} ${ns} ${message} ${JSON.stringify(data ?? null)}`),
  );
});
afterEach(async () => {
  resetLogSink();
  setLogLevels({});
  await host.close();
});

const files = () => readdirSync(dataDir).sort();
const migrator = (list = TEST_MIGRATIONS) => new Migrator(list);

/** A store with notes written by an earlier run, then closed. */
async function seedStore(key: string | undefined, notes: number, queued = 0): Promise<void> {
  const { page } = harnessPage(host);
  const db = await page.open(join(dataDir, "corvanta.db"), key ? { encryptionKey: key } : {});
  await new Migrator(TEST_MIGRATIONS).run(db);
  for (let i = 0; i < notes; i++)
    await db.exec("INSERT INTO notes (body, tag) VALUES (?, ?)", [`note ${i}`, Uint8Array.of(i, 255)]);
  await db.exec("INSERT INTO notes (id, body) VALUES (?, 'big')", [2n ** 62n]);
  for (let i = 0; i < queued; i++) await db.exec("INSERT INTO outbox (raw) VALUES ('unsent')");
  await db.close();
}

describe("the key", () => {
  it("is made once, stored, and opens both pages' store", async () => {
    const secrets = memorySecrets();
    const main = await openMailStore({ page: harnessPage(host).page, secrets, migrator: migrator() });
    const key = secrets.values.get(KEY_NAME);
    expect(key).toMatch(/^x'[0-9a-f]{64}'$/);
    const calendar = await openMailStore({
      page: harnessPage(host.forWindow("calendar")).page,
      secrets,
      migrator: migrator(),
      window: "calendar",
    });
    await main.close(); // the calendar page's open keeps the connection
    expect(await calendar.driver.query("SELECT COUNT(*) AS n FROM notes")).toEqual([{ n: 0 }]);
    await calendar.close();
    expect(logged.join("\n")).not.toContain(key?.slice(2, 66));
  });

  it("stored in upper case is used lower-cased", async () => {
    await seedStore(KEY, 1);
    const secrets = memorySecrets({ [KEY_NAME]: KEY.toUpperCase().replace("X'", "x'") });
    const db = await openMailStore({ page: harnessPage(host).page, secrets, migrator: migrator() });
    expect(await db.driver.query("SELECT body FROM notes WHERE id = 1")).toEqual([{ body: "note 0" }]);
  });

  it("that does not persist fails the open, and the next open asks again", async () => {
    const secrets = memorySecrets({}, true);
    const open = () => openMailStore({ page: harnessPage(host).page, secrets, migrator: migrator() });
    await expect(open()).rejects.toThrow("database encryption key did not persist to secure storage");
    const set = vi.spyOn(secrets, "set");
    await expect(open()).rejects.toThrow("did not persist");
    expect(set).toHaveBeenCalledTimes(1);
  });
});

describe("a missing key never destroys a store", () => {
  it.each([
    ["no key", {}],
    ["a malformed key", { [KEY_NAME]: "not-a-key" }],
  ])("with %s, a store with data is kept and the open fails", async (_, stored) => {
    await seedStore(KEY, 3);
    const before = files();
    const secrets = memorySecrets(stored);
    await expect(
      openMailStore({ page: harnessPage(host).page, secrets, migrator: migrator() }),
    ).rejects.toMatchObject({
      name: "MissingDatabaseKeyError",
      message: expect.stringContaining("corvanta.db exists but its encryption key is not in secure storage"),
    });
    expect(files()).toEqual(before);
    expect(secrets.values.get(KEY_NAME)).toBe(stored[KEY_NAME as keyof typeof stored]);
    // The key coming back (the vault unlocked) opens the store with its rows.
    secrets.values.set(KEY_NAME, KEY);
    const db = await openMailStore({ page: harnessPage(host).page, secrets, migrator: migrator() });
    expect(await db.driver.query("SELECT COUNT(*) AS n FROM notes")).toEqual([{ n: 4 }]);
  });

  it("a key that does not open the store leaves the file as it was", async () => {
    await seedStore(KEY, 2);
    const before = files();
    const secrets = memorySecrets({ [KEY_NAME]: `x'${"11".repeat(32)}'` });
    const opening = openMailStore({ page: harnessPage(host).page, secrets, migrator: migrator() });
    await expect(opening).rejects.toMatchObject({ name: "DatabaseUnreadableError" });
    await expect(opening).rejects.toThrow("file is not a database");
    expect(files()).toEqual(before);
  });

  it("the calendar page never makes a key", async () => {
    const secrets = memorySecrets();
    const opening = openMailStore({
      page: harnessPage(host.forWindow("calendar")).page,
      secrets,
      window: "calendar",
    });
    await expect(opening).rejects.toMatchObject({ name: "MissingDatabaseKeyError" });
    expect(secrets.values.size).toBe(0);
    expect(existsSync(join(dataDir, "corvanta.db"))).toBe(false);
  });
});

describe("the migrator", () => {
  it("applies only what is not recorded, filling a gap", async () => {
    const { page } = harnessPage(host);
    const db = await page.open(join(dataDir, "m.db"));
    await new Migrator([SCHEMA_VERSION_TABLE, LOCAL_QUEUES]).run(db);
    await migrator().run(db);
    const versions = await db.query("SELECT version FROM schema_version ORDER BY applied_at, version");
    expect(versions).toEqual([{ version: 1 }, { version: 3 }, { version: 2 }]);
    expect(logged.filter((l) => l.includes("applying migration"))).toHaveLength(3);
  });

  it("rolls back a failing migration and keeps the earlier ones", async () => {
    const { page } = harnessPage(host);
    const db = await page.open(join(dataDir, "m.db"));
    const broken = { version: 2, sql: "CREATE TABLE half (a); CREATE TABLE nope (" };
    await expect(new Migrator([SCHEMA_VERSION_TABLE, broken, LOCAL_QUEUES]).run(db)).rejects.toThrow(
      /syntax|incomplete/,
    );
    const tables = await db.query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    expect(tables).toEqual([{ name: "schema_version" }]);
    expect(logged.some((l) => l.startsWith("error corvanta.db.migrations migration 2 failed"))).toBe(true);
  });

  it("is left to the main page: the calendar page refuses a schema that is behind", async () => {
    await seedStore(KEY, 0);
    const secrets = memorySecrets({ [KEY_NAME]: KEY });
    const ahead = migrator([...TEST_MIGRATIONS, { version: 4, sql: "CREATE TABLE later (a);" }]);
    const opening = openMailStore({
      page: harnessPage(host.forWindow("calendar")).page,
      secrets,
      migrator: ahead,
      window: "calendar",
    });
    await expect(opening).rejects.toThrow(
      "mail store schema is not current (pending 4); the main window migrates it",
    );
  });

  it("a store whose migration fails is copied aside, never deleted, before it is rebuilt", async () => {
    await seedStore(KEY, 2);
    const secrets = memorySecrets({ [KEY_NAME]: KEY });
    const failing = migrator([...TEST_MIGRATIONS, { version: 4, sql: "INSERT INTO missing VALUES (1);" }]);
    await expect(
      openMailStore({ page: harnessPage(host).page, secrets, migrator: failing, now: () => 1234 }),
    ).rejects.toThrow(/no such table: missing/); // the rebuilt, empty store fails the same migration
    expect(files()).toContain("corvanta.db.broken-1234");
    const { page } = harnessPage(host);
    const aside = await page.open(join(dataDir, "corvanta.db.broken-1234"), { encryptionKey: KEY });
    expect(await aside.query("SELECT COUNT(*) AS n FROM notes")).toEqual([{ n: 3 }]);
  });

  it("refuses to rebuild a store with queued local work", async () => {
    await seedStore(KEY, 1, 2);
    const secrets = memorySecrets({ [KEY_NAME]: KEY });
    const failing = migrator([...TEST_MIGRATIONS, { version: 4, sql: "INSERT INTO missing VALUES (1);" }]);
    const opening = openMailStore({ page: harnessPage(host).page, secrets, migrator: failing });
    await expect(opening).rejects.toMatchObject({
      name: "UnsafePlaintextDatabaseRebuildError",
      message: "local-only SQLite work is pending: outbox=2",
    });
    expect(files().filter((f) => f.includes("broken"))).toEqual([]);
  });
});

describe("a plaintext store from before encryption", () => {
  it("is encrypted with every row kept, and the old file is set aside", async () => {
    await seedStore(undefined, 3, 2);
    const secrets = memorySecrets();
    const db = await openMailStore({
      page: harnessPage(host).page,
      secrets,
      migrator: migrator(),
      now: () => 77,
    });
    const rows = await db.driver.query("SELECT id, body, tag FROM notes ORDER BY id");
    expect(rows).toEqual([
      { id: 1, body: "note 0", tag: [0, 255] },
      { id: 2, body: "note 1", tag: [1, 255] },
      { id: 3, body: "note 2", tag: [2, 255] },
      { id: 4611686018427387904, body: "big", tag: null },
    ]);
    const [big] = await db.driver.query("SELECT CAST(id AS TEXT) AS id FROM notes WHERE body = 'big'");
    expect(big).toEqual({ id: "4611686018427387904" });
    expect(await db.driver.query("SELECT COUNT(*) AS n FROM outbox")).toEqual([{ n: 2 }]);
    expect(await db.driver.query("SELECT name FROM sqlite_master WHERE type='index'")).toEqual([
      { name: "notes_body" },
    ]);
    expect(files()).toContain("corvanta.db.plaintext-77");
    await db.close();
    // The store's name now holds an encrypted file: no key, no read.
    const { page } = harnessPage(host);
    await expect(page.open(join(dataDir, "corvanta.db"))).rejects.toThrow("file is not a database");
  });
});
