import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { forgetHotAttachmentBlobs } from "@corvanta/app-shell/hooks/attachmentBytes";
import { inboxStoreInitialState, useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { initWebBlobStore } from "@corvanta/app-shell/sync/blobStoreRegistry";
import type { Attachment } from "@corvanta/core/models/attachment";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { addAccount, emailRow, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { createBrowserAttachmentActions, formatCapSize, safeOpenType } from "./attachmentActions";

const file = (id: string, filename: string, contentType: string, data: Uint8Array, size = data.length) => ({
  id,
  filename,
  contentType,
  size,
  inline: false,
  contentId: null,
  data,
});

const FILES = {
  pdf: file("p1", "report.pdf", "application/pdf", Uint8Array.from([37, 80, 68, 70])),
  html: file("p2", "page.html", "text/html", new TextEncoder().encode("<script>alert(1)</script>")),
  desktop: file("p3", "../../.config/autostart/x.desktop", "application/x-desktop", Uint8Array.from([1])),
  huge: file("p4", " big.iso ", "application/octet-stream", Uint8Array.from([1]), 25 * 1024 * 1024),
};

let host: HostHarness;
let adapter: FakeEmailAdapter;
const events: string[] = [];
const actions = createBrowserAttachmentActions({
  open: (url) => void events.push(`open ${url.slice(0, 5)}`),
  download: (url, name) => void events.push(`download ${name}`),
  setTimeout: () => undefined,
});

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());

beforeEach(async () => {
  useInboxStore.setState(inboxStoreInitialState, true);
  forgetHotAttachmentBlobs();
  resetDatabase();
  const { db } = await openTestMailStore(host);
  registerDatabase(db);
  initWebBlobStore();
  await addAccount(db, "a1");
  await db.emails.insertMany([emailRow("m1", { accountId: "a1" })]);
  adapter = new FakeEmailAdapter({ accountId: "a1" });
  adapter.server.put(adapter.server.newEmail({ id: "m1", attachments: Object.values(FILES) }));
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
        adapter,
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
      },
    ],
  });
  events.length = 0;
});

const toasts = () => useInboxStore.getState().toasts.map((toast) => `${toast.kind}: ${toast.message}`);
const row = (attachment: Attachment): Attachment => ({ ...attachment, data: undefined });

describe("the shared attachment actions", () => {
  it.each([
    ["application/pdf", "application/pdf"],
    ["IMAGE/PNG; name=x", "image/png"],
    ["text/html", "application/octet-stream"],
    ["image/svg+xml", "application/octet-stream"],
    ["application/x-desktop", "application/octet-stream"],
  ])("opens %s as %s", (type, opened) => expect(safeOpenType(type)).toBe(opened));

  it("shows a PDF in the web view, and downloads HTML or a desktop file under a safe name instead", async () => {
    await actions.openAttachment(row(FILES.pdf), "m1");
    await actions.openAttachment(row(FILES.html), "m1");
    await actions.openAttachment(row(FILES.desktop), "m1");
    expect(events).toEqual(["open blob:", "download page.html", "download x.desktop"]);
  });

  it("refuses an attachment over 20 MiB with the cap toast and downloads nothing", async () => {
    expect(await actions.saveAttachmentToDownloads(row(FILES.huge), "m1")).toBeNull();
    expect(adapter.callsOf("downloadBlob")).toHaveLength(0);
    // The cap's own toast says why; no second "Couldn't fetch" hides it.
    expect(toasts()).toEqual([
      'error: "big.iso" is 25.0 MB — the web app caps downloads at 20.0 MB. Open this email on the desktop or mobile app instead.',
    ]);
    expect(events).toEqual([]);
  });

  it("saves under the safe name and says so; a second save uses the cached bytes", async () => {
    expect(await actions.saveAttachmentToDownloads(row(FILES.desktop), "m1")).toBe("x.desktop");
    expect(await actions.saveAttachmentAs(row(FILES.desktop), "m1")).toBe("x.desktop");
    expect(adapter.callsOf("downloadBlob")).toHaveLength(1);
    expect(toasts()).toEqual(["success: Downloaded x.desktop"]);
  });

  it("writes sizes as the cap toast does", () => {
    expect([formatCapSize(25 * 1024 * 1024), formatCapSize(2048), formatCapSize(12)]).toEqual([
      "25.0 MB",
      "2 KB",
      "12 B",
    ]);
  });
});
