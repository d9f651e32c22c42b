// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { sha256Hex } from "@corvanta/core/utils/hashHex";
import type { Database } from "@corvanta/database/database";
import { registerDatabase } from "@corvanta/database/databaseSlot";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";
import type { AttachmentRow } from "@corvanta/database/repositories/attachmentRepo";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openTestMailStore,
} from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { ShutdownBarrier } from "../../../startup/shutdownBarrier";
import { startReconciler, stopReconciler } from "../../../startup/startReconciler";
import { startSyncEngine } from "../../../startup/startSyncEngine";
import { registerBodyHydratorFactory } from "../../../startup/syncSeams";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { ReadingPane } from "./ReadingPane";

// The pane's body over the real store: a message is opened, a stand-in body
// fetcher answers the pane's request for its body, and the body shows in the
// sandboxed frame with what the store, the blob store and the adapter hold.

interface StoredBody {
  html: string;
  text?: string;
  attachments?: AttachmentRow[];
}

let host: HostHarness;
let db: Database;
let barrier: ShutdownBarrier;
let stopBridge: () => void = () => undefined;
const bodies = new Map<string, StoredBody>();
const prioritized: string[] = [];
const view = reactRootPerTest();
// The body passes through the real store and the host: a loaded machine takes its time.
const SLOW = { timeout: 15_000 };

// A 1 x 1 PNG, as a stored attachment and a cached remote image hold it.
const PNG = Uint8Array.from(
  atob("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="),
  (char) => char.charCodeAt(0),
);
const PNG_SHA = sha256Hex(PNG);
const PNG_DATA_URL = `data:image/png;base64,${btoa(String.fromCharCode(...PNG))}`;

beforeAll(async () => {
  host = new HostHarness();
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  await addAccount(db, "a1");
  await db.mailboxes.upsert(mailboxRow("inbox", { role: "inbox", name: "INBOX" }));
  await db.blobs.putInline(PNG_SHA, "image/png", PNG);
  // What the body fetcher does: fetch the message and store its body with its parts.
  registerBodyHydratorFactory(() => ({
    enqueue: () => undefined,
    setConcurrency: () => undefined,
    prioritize: (accountId, emailId) => {
      prioritized.push(`${accountId}|${emailId}`);
      const body = bodies.get(emailId);
      if (!body) return;
      void db.hydrateBodiesAtomic([
        {
          accountId,
          emailId,
          bodyText: body.text ?? "",
          bodyHtml: body.html,
          attachments: body.attachments ?? [],
        },
      ]);
    },
  }));
  barrier = new ShutdownBarrier();
  startSyncEngine({ db, barrier, clock: new ManualClock(), inputTarget: null });
  startReconciler(db);
});
afterAll(async () => {
  stopBridge();
  stopReconciler();
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  await barrier.shutdown(2_000);
  host.close();
});

function account(adapter: EmailAdapter | null) {
  return {
    account: {
      id: "a1",
      provider: "imap" as const,
      email: "ada@example.org",
      displayName: "Ada",
      identities: [],
      tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
      session: null,
    },
    adapter,
    syncSkipUntil: null,
    capabilities: { mail: true, calendar: false, contacts: false },
  };
}

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  useInboxStore.setState({
    accounts: [account(new FakeEmailAdapter({ accountId: "a1" }))],
    focusedAccountIdOfMailbox: "a1",
    threadingEnabled: false,
    autoMarkReadSeconds: 0,
  });
});

/** Opens a message from its own sender, so one test's stored permission leaves the others alone. */
async function open(id: string, body: StoredBody): Promise<void> {
  bodies.set(id, body);
  await db.emails.insertMany([
    emailRow(id, { from: { address: `news-${id}@shop.example`, displayName: "Shop News" }, subject: "Sale" }),
  ]);
  await db.emailMailboxes.setMemberships("a1", id, ["inbox"]);
  stopBridge();
  const client = createDatabaseQueryClient();
  stopBridge = startDatabaseQueryBridge(db.events, client);
  act(() =>
    view.root.render(
      <QueryClientProvider client={client}>
        <ReadingPane />
      </QueryClientProvider>,
    ),
  );
  act(() => useInboxStore.getState().setSelectedEmailId(id));
}

const frame = () => view.container.querySelector<HTMLIFrameElement>('iframe[title="email-body"]');
/** The frame's document once it shows `text`: the message shown before stays until the next one has a body. */
const frameDocument = async (text: string) => {
  await vi.waitFor(() => expect(frame()?.srcdoc ?? "").toContain(`<p>${text}</p>`), SLOW);
  return frame()?.srcdoc ?? "";
};
const button = (name: string) =>
  view.container.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`);

describe("the reading pane's message body", () => {
  it("asks for the body on opening and shows it held back in the sandboxed frame; 'Always show' is stored", async () => {
    await open("m1", { html: '<p>Winter sale</p><img src="https://cdn.shop.example/hero.png">' });
    await vi.waitFor(() => expect(prioritized).toContain("a1|m1"), SLOW);
    const doc = await frameDocument("Winter sale");
    expect(frame()?.getAttribute("sandbox")).toBe(
      "allow-same-origin allow-popups allow-popups-to-escape-sandbox",
    );
    expect(doc).toContain("Winter sale");
    expect(doc).toContain("img-src data:;");
    expect(doc).toContain('data-original-src="https://cdn.shop.example/hero.png"');
    expect(view.container.textContent).toContain("Remote content hidden for your privacy.");

    await act(async () => button("Always show remote content from Shop News")?.click());
    await vi.waitFor(
      () => expect(frame()?.srcdoc).toContain('src="https://cdn.shop.example/hero.png"'),
      SLOW,
    );
    expect(await db.senderPermissions.get("a1", "news-m1@shop.example", "remote_content")).toBe("allow");
    expect(view.container.textContent).not.toContain("Remote content hidden");
  });

  it("fills inline parts from the blob store and cached remote images as data while blocked", async () => {
    await db.remoteImages.upsert("a1", "https://cdn.shop.example/cached.png", PNG_SHA);
    await open("m2", {
      html: [
        '<p>Logo</p><img src="cid:logo@shop">',
        '<img src="https://cdn.shop.example/cached.png">',
        '<img src="https://cdn.shop.example/fresh.png">',
      ].join(""),
      attachments: [
        {
          accountId: "a1",
          emailId: "m2",
          id: "part-2",
          filename: "logo.png",
          contentType: "image/png",
          size: PNG.length,
          inline: true,
          contentId: "logo@shop",
          blobRef: PNG_SHA,
        },
      ],
    });
    const doc = await frameDocument("Logo");
    // Both the inline part and the cached copy are the stored bytes; nothing else may load.
    expect(doc.split(`src="${PNG_DATA_URL}"`)).toHaveLength(3);
    expect(doc).toContain('data-original-src="https://cdn.shop.example/fresh.png"');
    expect(doc).not.toMatch(/\ssrc="(https?:|cid:|file:)/);
  });

  it("without an adapter fetches nothing: every remote image stays held back", async () => {
    useInboxStore.setState({ accounts: [account(null)] });
    await db.remoteImages.upsert("a1", "https://cdn.shop.example/cached.png", PNG_SHA);
    await open("m3", { html: '<p>Offline</p><img src="https://cdn.shop.example/cached.png">' });
    const doc = await frameDocument("Offline");
    expect(doc).toContain('data-original-src="https://cdn.shop.example/cached.png"');
    expect(doc).not.toContain(PNG_DATA_URL);
  });

  it("shows a text body as selectable text, without a frame", async () => {
    await open("m4", { html: "", text: "Plain words only." });
    await vi.waitFor(() => expect(view.container.textContent).toContain("Plain words only."), SLOW);
    expect(frame()).toBeNull();
  });
});
