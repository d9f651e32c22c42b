import { QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, expect, vi } from "vitest";

import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";
import type { EmailRow } from "@corvanta/database/repositories/emailRow";
import { addAccount, mailboxRow, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { ReadingPane } from "../screens/Inbox/ReadingPane/ReadingPane";

/** Waits as long as a loaded machine needs for reads through the harness to reach the screen. */
export const until = (check: () => void) => vi.waitFor(check, { timeout: 10_000 });

/**
 * The reading pane over a real mail store in the bridge harness: one IMAP
 * account "a1" with an inbox ("INBOX"), a spam folder ("Junk") and a trash.
 */
export function setUpReadingPane() {
  let host: HostHarness;
  const kit = {
    db: null as unknown as Database,
    view: reactRootPerTest(),
    stopBridge: (): void => undefined,
  };
  beforeAll(() => {
    host = new HostHarness();
  });
  afterAll(() => host.close());
  beforeEach(async () => {
    useInboxStore.setState(inboxStoreInitialState, true);
    ({ db: kit.db } = await openTestMailStore(host));
    registerDatabase(kit.db);
    await addAccount(kit.db, "a1");
    useInboxStore.setState({
      accounts: [
        {
          account: {
            id: "a1",
            provider: "imap",
            email: "ada@example.org",
            displayName: "Ada",
            identities: [],
            tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
            session: null,
          },
          adapter: null,
          syncSkipUntil: null,
          capabilities: { mail: true, calendar: false, contacts: false },
        },
      ],
      focusedAccountIdOfMailbox: "a1",
      threadingEnabled: false,
    });
    await kit.db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox", name: "INBOX" }));
    await kit.db.mailboxes.upsert(mailboxRow("junk", { role: "spam", name: "Junk" }));
    await kit.db.mailboxes.upsert(mailboxRow("trash", { role: "trash", name: "Trash" }));
  });
  afterEach(() => {
    kit.stopBridge();
    resetDatabase();
    vi.restoreAllMocks();
  });

  const renderPane = (): void => {
    const client = createDatabaseQueryClient();
    kit.stopBridge = startDatabaseQueryBridge(kit.db.events, client);
    act(() =>
      kit.view.root.render(
        <QueryClientProvider client={client}>
          <ReadingPane />
        </QueryClientProvider>,
      ),
    );
  };

  /** Stores the rows, each in its folder (the inbox unless given). */
  const store = async (rows: readonly EmailRow[], folderOf: (row: EmailRow) => string = () => "inbox") => {
    await kit.db.emails.insertMany([...rows]);
    for (const row of rows) await kit.db.emailMailboxes.setMemberships("a1", row.id, [folderOf(row)]);
  };

  const open = async (row: EmailRow, mailboxId = "inbox"): Promise<void> => {
    await store([row], () => mailboxId);
    renderPane();
    act(() => useInboxStore.getState().setSelectedEmailId(row.id));
    await until(() => expect(kit.view.container.querySelector("h1")).not.toBeNull());
  };

  const text = () => kit.view.container.textContent ?? "";
  const labels = () =>
    [...kit.view.container.querySelectorAll('[role="toolbar"] button')].map((b) =>
      b.getAttribute("aria-label"),
    );
  const button = (name: string) => {
    const found = document.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`);
    if (!found) throw new Error(`no button "${name}" among ${labels().join(", ")}`);
    return found;
  };
  return { kit, renderPane, store, open, text, labels, button };
}
