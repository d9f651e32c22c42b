import { join } from "node:path";

import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DatabaseDriver } from "../drivers/types";
import { openDesktopSearchDatabase } from "../openSearchIndex";
import type { Migrator } from "../migrator";
import type { EnvelopeInsertRow } from "../search/searchRows";
import { harnessPage } from "./harnessPage";

export const SEARCH_TEST_KEY = `x'${"3c".repeat(32)}'`;
let opened = 0;

/** A fresh encrypted search file in the harness's data directory, opened and migrated. */
export async function openTestSearchStore(
  host: HostHarness,
  options: { migrator?: Migrator; filename?: string } = {},
): Promise<{ driver: DatabaseDriver; path: string }> {
  const { page } = harnessPage(host);
  const dataDir = await page.call<string>("corvanta_data_path", { filename: "" });
  const path = join(dataDir, options.filename ?? `search-${++opened}.db`);
  const driver = await openDesktopSearchDatabase(path, {
    encryptionKey: SEARCH_TEST_KEY,
    page,
    ...(options.migrator ? { migrator: options.migrator } : {}),
  });
  return { driver, path };
}

/** An envelope with plain defaults; tests name only what they check. */
export function envelope(
  row: Partial<EnvelopeInsertRow> & Pick<EnvelopeInsertRow, "emailId">,
): EnvelopeInsertRow {
  return {
    accountId: "acc-a",
    threadId: `t-${row.emailId}`,
    receivedAt: Date.UTC(2025, 0, 1),
    isUnread: false,
    isStarred: false,
    hasAttachment: false,
    mailboxRoles: " ",
    subject: "",
    fromName: "",
    fromEmail: "",
    toAddresses: "",
    attachmentNames: "",
    ...row,
  };
}
