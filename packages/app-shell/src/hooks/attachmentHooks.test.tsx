// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Attachment } from "@corvanta/core/models/attachment";
import type { BlobRef } from "@corvanta/core/sync/blobs/blobStore";
import type { Email } from "@corvanta/core/models/email";
import { registerSaveToDownloads, resetSaveToDownloads } from "@corvanta/core/platform/downloads";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { addAccount, emailRow, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { sha256Hex } from "@corvanta/core/utils/hashHex";

import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { initWebBlobStore, registerBlobStore } from "../sync/blobStoreRegistry";
import { hookMounter, untilHolds } from "../testing/renderWithStore";
import { forgetHotAttachmentBlobs } from "./attachmentBytes";
import { useAttachmentContent } from "./useAttachmentContent";
import { usePrefetchAttachments } from "./usePrefetchAttachments";

const BYTES = new TextEncoder().encode("the report");
const CONTEXT = { accountId: "a1", emailId: "m1" };
const REPORT: Attachment = {
  id: "part-2",
  filename: "report.txt",
  contentType: "text/plain",
  size: BYTES.length,
  inline: false,
  contentId: null,
};

let host: HostHarness;
let db: Database;
let adapter: FakeEmailAdapter;
const hooks = hookMounter(() => db);
const render = hooks.render;
const until = untilHolds;

function connect(withAdapter: boolean): void {
  useInboxStore.setState({
    accounts: [
      {
        account: {
          id: "a1",
          provider: "imap",
          email: "a1@example.org",
          displayName: "a1",
          identities: [],
          tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
          session: null,
        },
        adapter: withAdapter ? adapter : null,
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
      },
    ],
  });
}

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  forgetHotAttachmentBlobs();
  ({ db } = await openTestMailStore(host));
  registerDatabase(db);
  initWebBlobStore();
  await addAccount(db, "a1");
  await db.emails.insertMany([emailRow("m1", { accountId: "a1" })]);
  await db.attachments.setForEmail("a1", "m1", [
    { ...REPORT, accountId: "a1", emailId: "m1", blobRef: null },
  ]);
  adapter = new FakeEmailAdapter({ accountId: "a1" });
  adapter.server.put(adapter.server.newEmail({ id: "m1", attachments: [{ ...REPORT, data: BYTES }] }));
  connect(true);
});
afterEach(() => {
  hooks.unmountAll();
  resetSaveToDownloads();
  resetDatabase();
});

const blobRefOnRow = async () => (await db.attachments.listForEmail("a1", "m1"))[0]?.blobRef ?? null;

describe("useAttachmentContent", () => {
  it("downloads once, keeps the blob on the row, and serves the next asks from the caches", async () => {
    const first = render(() => useAttachmentContent(REPORT, CONTEXT));
    expect(first.current().loading).toBe(true);
    await until(() => first.current().bytes !== null);
    expect(first.current()).toEqual({ bytes: BYTES, fileUri: null, loading: false, error: null });
    await until(async () => (await blobRefOnRow()) === sha256Hex(BYTES));

    const hot = render(() => useAttachmentContent(REPORT, CONTEXT));
    await until(() => hot.current().bytes !== null);
    forgetHotAttachmentBlobs();
    const warm = render(() => useAttachmentContent(REPORT, CONTEXT));
    await until(() => warm.current().bytes !== null);
    expect(adapter.callsOf("downloadBlob")).toEqual([["part-2", "text/plain", "report.txt"]]);
  });

  it("downloads again when the row's blob is gone, and clears nothing it cannot replace", async () => {
    await db.attachments.setBlobRef("a1", "m1", "part-2", "f".repeat(64));
    const hook = render(() => useAttachmentContent(REPORT, CONTEXT));
    await until(() => hook.current().bytes !== null);
    expect(adapter.callsOf("downloadBlob")).toHaveLength(1);
    await until(async () => (await blobRefOnRow()) === sha256Hex(BYTES));
  });

  it("shows a download before the store has written it, and a store that fails costs only a later download", async () => {
    const stored = initWebBlobStore();
    let release: ((failure: Error | null) => void) | null = null;
    registerBlobStore(
      Object.assign(Object.create(stored) as typeof stored, {
        put: (bytes: Uint8Array, contentType: string) =>
          new Promise<BlobRef>((settle, fail) => {
            release = (failure) => (failure ? fail(failure) : settle(stored.put(bytes, contentType)));
          }),
      }),
    );
    const releaseWrite = async (failure: Error | null) => {
      await until(() => release !== null);
      release?.(failure);
      release = null;
    };
    const warnings = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    try {
      const first = render(() => useAttachmentContent(REPORT, CONTEXT));
      await until(() => first.current().bytes !== null);
      // Asked again while the write is held: the same bytes, no second download.
      const again = render(() => useAttachmentContent(REPORT, CONTEXT));
      await until(() => again.current().bytes !== null);
      expect(again.current().bytes).toEqual(BYTES);
      expect(adapter.callsOf("downloadBlob")).toHaveLength(1);

      await releaseWrite(new Error("disk full"));
      await until(() => warnings.mock.calls.length > 0);
      expect(await blobRefOnRow()).toBeNull();
      const later = render(() => useAttachmentContent(REPORT, CONTEXT));
      await until(() => later.current().bytes !== null);
      expect(adapter.callsOf("downloadBlob")).toHaveLength(2);
      await releaseWrite(null);
      await until(async () => (await blobRefOnRow()) === sha256Hex(BYTES));
    } finally {
      warnings.mockRestore();
    }
  });

  it.each([
    ["without an adapter", false, "No adapter available"],
    ["when the provider fails", true, "no blob missing"],
  ])("reports the failure %s", async (_name, withAdapter, message) => {
    connect(withAdapter);
    const attachment = withAdapter ? { ...REPORT, id: "missing" } : REPORT;
    const hook = render(() => useAttachmentContent(attachment, CONTEXT));
    await until(() => hook.current().error !== null);
    expect(hook.current()).toMatchObject({ bytes: null, loading: false, error: message });
  });

  it("stays idle when disabled", () => {
    expect(render(() => useAttachmentContent(REPORT, CONTEXT, false)).current()).toEqual({
      bytes: null,
      fileUri: null,
      loading: false,
      error: null,
    });
  });
});

describe("useAttachmentContent for a stored image shown still", () => {
  /** `size` bytes that begin with `head`. */
  const startingWith = (head: string | number[], size: number) => {
    const codes = typeof head === "string" ? [...head].map((c) => c.charCodeAt(0)) : head;
    return Uint8Array.from({ length: size }, (_, i) => codes[i] ?? i % 251);
  };
  const pngOf = (size: number) => startingWith([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], size);
  const LARGE = pngOf(300_000);
  const NOT_AN_IMAGE = startingWith("<html><script>", 300_000);

  async function stored(id: string, bytes: Uint8Array): Promise<Attachment> {
    const attachment = { ...REPORT, id, filename: `${id}.png`, contentType: "image/png", size: bytes.length };
    const { sha } = await initWebBlobStore().put(bytes, "image/png");
    await db.attachments.setForEmail("a1", "m1", [
      { ...attachment, accountId: "a1", emailId: "m1", blobRef: sha },
    ]);
    return attachment;
  }

  it("comes as an address the host serves once, in place of its bytes", async () => {
    const photo = await stored("photo", LARGE);
    const hook = render(() => useAttachmentContent(photo, CONTEXT, true, { stillImage: true }));
    await until(() => !hook.current().loading);
    expect(hook.current()).toMatchObject({ bytes: null, fileUri: null, error: null });
    expect(hook.current().imageUrl).toMatch(/^app:\/\/localhost\/\.served\/[0-9a-f]{32}$/);
    expect(adapter.callsOf("downloadBlob")).toEqual([]);
  });

  it.each([
    ["not asked for", LARGE, {}],
    ["at most the file-backed threshold", pngOf(1000), { stillImage: true }],
    ["no image by its bytes", NOT_AN_IMAGE, { stillImage: true }],
  ])("comes as its bytes when %s", async (_name, bytes, options) => {
    const attachment = await stored("picture", bytes);
    const hook = render(() => useAttachmentContent(attachment, CONTEXT, true, options));
    await until(() => !hook.current().loading);
    // Compared by digest: a failing comparison of whole arrays would print every byte.
    const { bytes: shown, ...rest } = hook.current();
    expect({ ...rest, bytes: shown && sha256Hex(shown) }).toEqual({
      bytes: sha256Hex(bytes),
      fileUri: null,
      loading: false,
      error: null,
    });
  });
});

describe("usePrefetchAttachments", () => {
  const email = () => ({ ...adapter.server.messages.get("m1"), accountId: "a1" }) as Email;

  it("saves each attachment of the open message once per run while automatic download is on", async () => {
    useInboxStore.setState({ autoDownloadAttachments: true });
    const saves: string[] = [];
    registerSaveToDownloads(async (bytes, name) => void saves.push(`${name}:${bytes.length}`));
    const open = email();
    render(() => usePrefetchAttachments(open));
    await until(() => saves.length === 1);
    render(() => usePrefetchAttachments(email()));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(saves).toEqual([`report.txt:${BYTES.length}`]);
  });

  it("logs and saves nothing while no downloads service is registered", async () => {
    useInboxStore.setState({ autoDownloadAttachments: true });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    // A message of its own: the one above was saved in this run already.
    adapter.server.put(
      adapter.server.newEmail({ id: "m2", attachments: [{ ...REPORT, id: "part-3", data: BYTES }] }),
    );
    const other = { ...adapter.server.messages.get("m2"), accountId: "a1" } as Email;
    render(() => usePrefetchAttachments(other));
    await until(() => warn.mock.calls.some(([line]) => line === "[autoDownload] failed for"));
    warn.mockRestore();
  });
});
