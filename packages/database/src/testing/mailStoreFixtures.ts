import { join } from "node:path";

import { beforeEach } from "vitest";

import type { HostTransport } from "@corvanta/desktop-shared/platform/shell";

import { Database } from "../database";
import type { DatabaseEvent } from "../events/databaseEvent";
import type { EmailRow } from "../repositories/emailRow";
import type { MailboxRow } from "../repositories/mailboxRepo";
import { type HostCall, harnessPage, sqlOf } from "./harnessPage";
import { TEST_STORE_KEY } from "./harnessStore";
import { hostForFile } from "./hostForFile";

let opened = 0;

export interface TestMailStore {
  db: Database;
  /** Every command that reached the host, in order. */
  calls: HostCall[];
  /** Every dispatched change event, in order. */
  events: DatabaseEvent[];
  /** The SQL sent from now on whose text starts with `prefix`. */
  statementsFrom(prefix: string): () => string[];
}

/** A fresh, migrated, encrypted mail store through the real host; `record: false` keeps no calls. */
export async function openTestMailStore(
  host: HostTransport,
  options: { record?: boolean } = {},
): Promise<TestMailStore> {
  const { page, calls } = harnessPage(host, options);
  const dataDir = await page.call<string>("corvanta_data_path", { filename: "" });
  const driver = await page.open(join(dataDir, `repo-${++opened}.db`), { encryptionKey: TEST_STORE_KEY });
  const db = await Database.openWithDriver(driver);
  const events: DatabaseEvent[] = [];
  db.events.subscribe((event) => events.push(event));
  const statementsFrom = (prefix: string) => {
    const start = calls.length;
    return () => sqlOf(calls.slice(start)).filter((sql) => sql.trimStart().startsWith(prefix));
  };
  return { db, calls, events, statementsFrom };
}

/**
 * One host for the test file and, before each test, a fresh store holding account "a1", handed to `onOpen`
 * (which assigns it and adds what the file's tests start from).
 */
export function openMailStoreBeforeEach(onOpen: (store: TestMailStore) => void | Promise<void>): void {
  const host = hostForFile();
  beforeEach(async () => {
    const store = await openTestMailStore(host());
    await addAccount(store.db);
    await onOpen(store);
  });
}

export async function addAccount(db: Database, id = "a1"): Promise<void> {
  await db.driver.exec(
    "INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at) VALUES (?, 'imap', ?, 'Me', 1, 1)",
    [id, `${id}@example.org`],
  );
}

/** An envelope with plain defaults; tests name only what they check. */
export function emailRow(id: string, fields: Partial<EmailRow> = {}): EmailRow {
  return {
    accountId: "a1",
    id,
    threadId: `t-${id}`,
    references: [],
    from: { address: "sender@example.org", displayName: null },
    to: [],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: `Subject ${id}`,
    preview: "",
    receivedAt: 1_000,
    sentAt: 1_000,
    size: 10,
    isRead: false,
    isStarred: false,
    isDraft: false,
    headers: {},
    bodyHydrated: false,
    lastSyncedAt: 1,
    replyLater: false,
    pinned: false,
    ...fields,
  };
}

export function mailboxRow(id: string, fields: Partial<MailboxRow> = {}): MailboxRow {
  return {
    accountId: "a1",
    id,
    name: id,
    role: null,
    parentId: null,
    unreadCount: 0,
    totalCount: 0,
    sortOrder: null,
    providerData: null,
    ...fields,
  };
}
