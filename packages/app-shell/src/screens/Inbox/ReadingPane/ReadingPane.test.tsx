// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";
import type { EmailRow } from "@corvanta/database/repositories/emailRow";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openTestMailStore,
} from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { ReadingPane } from "./ReadingPane";

let host: HostHarness;
let db: Database;
let stopBridge: () => void = () => undefined;
const view = reactRootPerTest();

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  await addAccount(db, "a1");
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
  await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox", name: "INBOX" }));
  await db.mailboxes.upsert(mailboxRow("junk", { role: "spam", name: "Junk" }));
});
afterEach(() => {
  stopBridge();
  resetDatabase();
  vi.restoreAllMocks();
});

function renderPane(): void {
  const client = createDatabaseQueryClient();
  stopBridge = startDatabaseQueryBridge(db.events, client);
  act(() =>
    view.root.render(
      <QueryClientProvider client={client}>
        <ReadingPane />
      </QueryClientProvider>,
    ),
  );
}

async function open(row: EmailRow, mailboxId = "inbox"): Promise<void> {
  await db.emails.insertMany([row]);
  await db.emailMailboxes.setMemberships("a1", row.id, [mailboxId]);
  renderPane();
  act(() => useInboxStore.getState().setSelectedEmailId(row.id));
  await vi.waitFor(() => expect(view.container.querySelector("h1")).not.toBeNull());
}

const text = () => view.container.textContent ?? "";
const labels = () =>
  [...view.container.querySelectorAll('[role="toolbar"] button')].map((b) => b.getAttribute("aria-label"));
const button = (name: string) => {
  const found = view.container.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`);
  if (!found) throw new Error(`no button "${name}" among ${labels().join(", ")}`);
  return found;
};

/** Opens the second toolbar row; a pane with no laid-out width keeps only the first group. */
function showMoreActions(): void {
  expect(labels()).not.toContain("Reply");
  act(() => button("Show more actions").click());
  expect(button("Hide extra actions").closest("div")?.parentElement?.textContent).toContain("Fewer actions");
}

describe("ReadingPane", () => {
  it("shows the empty state with nothing selected", () => {
    renderPane();
    for (const line of [
      "One inbox",
      "Choose a conversation",
      "The account, provider rules, and reply identity stay with the thread.",
      "Search locally",
      "Reply from the right account",
      "Triage without switching apps",
    ]) {
      expect(text()).toContain(line);
    }
  });

  it("shows the selected message with its subject, folder, sender and stored body", async () => {
    await open(
      emailRow("m1", {
        subject: "  ",
        from: { address: "grace@example.test", displayName: "Grace Hopper" },
        to: [{ address: "ada@example.org", displayName: null }],
      }),
    );
    await vi.waitFor(() => expect(text()).toContain("INBOX · Ada"));
    expect(view.container.querySelector("h1")?.textContent).toBe("(no subject)");
    expect(text()).toContain("Grace Hopper<grace@example.test>");
    expect(text()).toContain("to ada@example.org");
    act(() =>
      useInboxStore.getState().setCachedEmailContent({
        accountId: "a1",
        emailId: "m1",
        body: { bodyText: "Glad to have you.", bodyHtml: "" },
        attachments: [],
      }),
    );
    await vi.waitFor(() => expect(text()).toContain("Glad to have you."));
  });

  it.each([
    [
      "an unread, unstarred message",
      {},
      "inbox",
      ["Archive", "Delete", "Mark as spam", "Star", "Mark as read", "Mark Reply Later", "Pin thread"],
    ],
    [
      "a read, starred, flagged message in spam",
      { isRead: true, isStarred: true, replyLater: true, pinned: true },
      "junk",
      [
        "Archive",
        "Delete",
        "Mark as not spam",
        "Unstar",
        "Mark as unread",
        "Clear Reply Later",
        "Unpin thread",
      ],
    ],
  ])("labels the toolbar for %s", async (_name, fields: Partial<EmailRow>, mailboxId, expected) => {
    await open(emailRow("m1", fields), mailboxId);
    showMoreActions();
    await vi.waitFor(() => expect(labels()).toEqual(expect.arrayContaining(expected)));
    for (const name of ["Reply", "Reply all", "Forward"]) expect(button(name).disabled).toBe(true);
  });

  it.each([
    ["Archive", "archiveEmail", ["m1", "a1"]],
    ["Delete", "trashEmail", ["m1", "a1"]],
    ["Mark as spam", "spamEmail", ["m1", "a1"]],
    ["Star", "toggleEmailStarred", ["m1", "a1"]],
    ["Mark as read", "markEmailRead", ["m1", true, "a1"]],
    ["Mark Reply Later", "flagReplyLater", [[{ accountId: "a1", threadId: "t-m1" }]]],
    ["Pin thread", "flagPinned", [[{ accountId: "a1", threadId: "t-m1" }]]],
  ] as const)("%s runs the store's %s on the shown message", async (name, action, args) => {
    const spy = vi.fn(() => Promise.resolve());
    useInboxStore.setState({ [action]: spy, autoMarkReadSeconds: 0 });
    await open(emailRow("m1"));
    if (!labels().includes(name)) showMoreActions();
    act(() => button(name).click());
    expect(spy).toHaveBeenCalledWith(...args);
  });

  it("acts on every selected thread in thread mode", async () => {
    const archiveThread = vi.fn(() => Promise.resolve());
    await open(emailRow("m1"));
    act(() =>
      useInboxStore.setState({
        archiveThread,
        threadingEnabled: true,
        selectedThreadId: "t-m1",
        selectedThreadAccountId: "a1",
        selectedThreadRefs: [
          { accountId: "a1", threadId: "t-m1" },
          { accountId: "a1", threadId: "t-other" },
        ],
      }),
    );
    act(() => button("Archive").click());
    expect(archiveThread.mock.calls).toEqual([
      ["t-m1", "a1"],
      ["t-other", "a1"],
    ]);
  });
});
