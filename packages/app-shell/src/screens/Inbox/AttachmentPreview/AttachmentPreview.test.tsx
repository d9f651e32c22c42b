// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Attachment } from "@corvanta/core/models/attachment";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";
import { addAccount, emailRow, openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { ThemeProvider } from "@corvanta/ui/theme";

import { forgetHotAttachmentBlobs } from "../../../hooks/attachmentBytes";
import { registerSaveToDownloads, resetSaveToDownloadsImpl } from "../../../lib/saveToDownloads";
import { dispatch, resetShortcutsForTests } from "../../../shortcuts/dispatcher";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { initWebBlobStore } from "../../../sync/blobStoreRegistry";
import { AttachmentPreview } from "./AttachmentPreview";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const attachment = (id: string, filename: string, contentType: string, data: Uint8Array) => ({
  id,
  filename,
  contentType,
  size: data.length,
  inline: false,
  contentId: null,
  data,
});

const LATIN1 = Uint8Array.from([0x63, 0x61, 0x66, 0xe9, 0x20, 0xa3, 0x35]); // "café £5" in Latin-1
const FILES = {
  text: attachment("p-text", "notes.txt", "text/plain", new TextEncoder().encode("plain notes")),
  latin1: attachment("p-latin1", "old.txt", "text/plain", LATIN1),
  foo: attachment("p-foo", "", "application/x-foo", Uint8Array.from([1, 2, 3])),
  badGif: attachment("p-gif", "anim.gif", "image/gif", Uint8Array.from([0x47, 0x49, 0x46, 0])),
  png: attachment("p-png", "dot.png", "IMAGE/PNG", Uint8Array.from([0x89, 0x50, 0x4e, 0x47])),
};

/** The object URLs the previews made and have not released yet, with their blobs. */
const objectUrls = new Map<string, Blob>();
let madeUrls = 0;
const shownBlob = () => objectUrls.get(container.querySelector("img")?.getAttribute("src") ?? "");

let host: HostHarness;
let db: Database;
let root: Root;
let container: HTMLElement;
const saves: string[] = [];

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
  const adapter = new FakeEmailAdapter({ accountId: "a1" });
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
  saves.length = 0;
  objectUrls.clear();
  URL.createObjectURL = (blob: Blob) => {
    const url = `blob:app://localhost/${++madeUrls}`;
    objectUrls.set(url, blob);
    return url;
  };
  URL.revokeObjectURL = (url: string) => void objectUrls.delete(url);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() =>
    root.render(
      <QueryClientProvider client={createDatabaseQueryClient()}>
        <ThemeProvider mode="light" variant="default">
          <button type="button">before</button>
          <AttachmentPreview />
        </ThemeProvider>
      </QueryClientProvider>,
    ),
  );
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  resetShortcutsForTests();
  resetSaveToDownloadsImpl();
  resetDatabase();
  vi.restoreAllMocks();
});

async function until(check: () => boolean): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`never: ${container.textContent}`);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

function open(file: Attachment): void {
  // The row as the store keeps it: the bytes come from the adapter.
  const row: Attachment = { ...file, data: undefined };
  act(() => useInboxStore.getState().openAttachmentPreview("a1", "m1", row));
}

const button = (name: string) =>
  [...container.querySelectorAll("button")].find((b) => b.textContent === name || b.ariaLabel === name);

describe("the attachment preview", () => {
  it.each([
    [
      FILES.text,
      "notes.txt",
      "text/plain · 11 B",
      () => container.querySelector("pre")?.textContent === "plain notes",
    ],
    [
      FILES.latin1,
      "old.txt",
      "text/plain · 7 B",
      () => container.querySelector("pre")?.textContent === "café £5",
    ],
    [
      FILES.foo,
      "Attachment",
      "application/x-foo · 3 B",
      () => container.textContent?.includes("Preview not available for application/x-foo") === true,
    ],
    [
      FILES.png,
      "dot.png",
      "IMAGE/PNG · 4 B",
      () => shownBlob()?.type === "image/png" && shownBlob()?.size === 4,
    ],
  ])("shows %#: its header and its viewer", async (file, name, meta, viewerShown) => {
    open(file);
    await until(viewerShown);
    const dialog = container.querySelector('[role="dialog"]');
    expect(dialog?.getAttribute("aria-label")).toBe(name);
    expect(dialog?.textContent).toContain(meta);
    expect(button("Save to Downloads")?.disabled).toBe(false);
  });

  it("shows a GIF its frame decoder rejects as a still image, with a warning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    open(FILES.badGif);
    await until(() => shownBlob()?.type === "image/gif");
    expect(container.querySelector("canvas")).toBeNull();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("[ImageViewer]"), expect.any(Error));
  });

  it("saves, shows where, offers to save again, and a cancelled save clears the place", async () => {
    let answer: () => Promise<string> = async () => "/home/me/Downloads/notes.txt";
    registerSaveToDownloads(async (file, source) => {
      saves.push(`${file.filename}:${"filePath" in source ? "file" : source.length}`);
      return answer();
    });
    open(FILES.text);
    await until(() => container.querySelector("pre") !== null);
    await act(async () => button("Save to Downloads")?.click());
    await until(() => button("Save again") !== undefined);
    expect(container.textContent).toContain("text/plain · 11 B · Saved to Downloads/notes.txt");
    expect(saves).toEqual(["notes.txt:11"]);

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    answer = () => Promise.reject(new Error("Save cancelled"));
    await act(async () => button("Save again")?.click());
    await until(() => button("Save to Downloads") !== undefined);
    expect(container.textContent).not.toContain("Saved to");
    expect(warn).toHaveBeenCalledWith("[AttachmentPreview] save failed:", expect.any(Error));
  });

  it("closes on Escape and gives the focus back", async () => {
    const before = button("before");
    before?.focus();
    open(FILES.text);
    await until(() => container.querySelector("pre") !== null);
    expect(document.activeElement).toBe(button("Close preview"));
    act(() => void dispatch({ key: "escape" }));
    expect(useInboxStore.getState().attachmentPreview).toBeNull();
    expect(container.querySelector('[role="dialog"]')).toBeNull();
    expect(document.activeElement).toBe(before);
  });

  it("shows an image from an object URL of its bytes and releases it on closing", async () => {
    open(FILES.png);
    await until(() => shownBlob() !== undefined);
    expect(container.querySelector("img")?.getAttribute("src")).toMatch(/^blob:/);
    expect(new Uint8Array(await (shownBlob() as Blob).arrayBuffer())).toEqual(FILES.png.data);
    act(() => void dispatch({ key: "escape" }));
    expect(objectUrls.size).toBe(0);
  });
});
