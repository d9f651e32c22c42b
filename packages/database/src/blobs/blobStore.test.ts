import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { BlobStore, createInlineBlobStore, type FileBlobBackend } from "@corvanta/core/sync/blobs/blobStore";
import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import { sha256Hex } from "@corvanta/core/utils/hashHex";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { type TestMailStore, openTestMailStore } from "../testing/mailStoreFixtures";

let host: HostHarness;
let store: TestMailStore;

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  store = await openTestMailStore(host);
});

const bytes = (text: string) => new TextEncoder().encode(text);
const blobRow = async (sha: string) =>
  (
    await store.db.driver.query<{ content_type: string; created_at: number; last_accessed_at: number }>(
      "SELECT content_type, created_at, last_accessed_at FROM blobs WHERE id = ?",
      [sha],
    )
  )[0];

describe("the inline blob store", () => {
  it("writes one row for two concurrent puts of the same bytes, and both get the same reference", async () => {
    const blobs = createInlineBlobStore(store.db);
    const inserts = store.statementsFrom("INSERT INTO blobs");
    const [first, second, other] = await Promise.all([
      blobs.put(bytes("photo"), "image/png"),
      blobs.put(bytes("photo"), "image/png"),
      blobs.put(bytes("other"), "image/png"),
    ]);
    expect(first).toEqual({ sha: sha256Hex(bytes("photo")), contentType: "image/png", size: 5 });
    expect(second).toEqual(first);
    expect(other.sha).not.toBe(first.sha);
    expect(inserts()).toHaveLength(2);
    expect(await blobs.get(first.sha)).toEqual({ bytes: bytes("photo"), contentType: "image/png" });
    expect(await blobs.readBytes(first.sha)).toEqual(bytes("photo"));
  });

  it("only refreshes the access time of bytes it already holds, keeping the first content type", async () => {
    const blobs = createInlineBlobStore(store.db);
    const ref = await blobs.put(bytes("doc"), "application/pdf");
    await store.db.driver.exec("UPDATE blobs SET last_accessed_at = 1, created_at = 1");
    expect(await blobs.put(bytes("doc"), "application/octet-stream")).toEqual(ref);
    expect(await blobRow(ref.sha)).toMatchObject({ content_type: "application/pdf", created_at: 1 });
    expect((await blobRow(ref.sha))?.last_accessed_at).toBeGreaterThan(1);
  });

  it("reads a blob's bytes only to hand them out: a second put, its address and its delete read none", async () => {
    const blobs = createInlineBlobStore(store.db);
    const ref = await blobs.put(bytes("attachment"), "image/png");
    const byteReads = store.statementsFrom("SELECT * FROM blobs");
    expect(await blobs.put(bytes("attachment"), "image/png")).toEqual(ref);
    expect(await blobs.getFileUri(ref.sha)).toBeNull();
    expect(byteReads()).toHaveLength(0);
    expect(await blobs.readBytes(ref.sha)).toEqual(bytes("attachment"));
    expect(byteReads()).toHaveLength(1);
    await blobs.delete(ref.sha);
    expect(byteReads()).toHaveLength(1);
    expect(await blobRow(ref.sha)).toBeUndefined();
    expect(await store.db.blobs.describe(ref.sha)).toBeNull();
  });

  it("drops a stray file-backed row instead of handing out its path, and refuses to read it", async () => {
    const blobs = createInlineBlobStore(store.db);
    await store.db.blobs.putFile("f".repeat(64), "image/jpeg", 10, "/nowhere/file");
    await expect(blobs.readBytes("f".repeat(64))).rejects.toThrow(
      "[webBlobStore] readFile called — inline-only mode has no file-backed blobs",
    );
    expect(await blobs.getFileUri("f".repeat(64))).toBeNull();
    expect(await blobRow("f".repeat(64))).toBeUndefined();
    expect(await blobs.get("missing")).toBeNull();
  });
});

describe("a store with a file backend", () => {
  it("writes large blobs to files, and a failed unlink never fails the delete", async () => {
    const files = new Map<string, Uint8Array>();
    const logged: string[] = [];
    setLogSink((_level, _namespace, message) => logged.push(message));
    const backend: FileBlobBackend = {
      writeFile: (sha, data) => {
        files.set(`/blobs/${sha}`, data);
        return Promise.resolve(`/blobs/${sha}`);
      },
      readFile: (path) => Promise.resolve(files.get(path) ?? new Uint8Array()),
      unlink: () => Promise.reject(new Error("busy")),
      exists: (path) => Promise.resolve(files.has(path)),
    };
    const blobs = new BlobStore({ db: store.db, backend, inlineThreshold: 4 });
    const small = await blobs.put(bytes("tiny"), "text/plain");
    const large = await blobs.put(bytes("larger"), "text/plain");
    expect(await blobs.get(small.sha)).toMatchObject({ bytes: bytes("tiny") });
    expect(await store.db.blobs.describe(large.sha)).toEqual({
      contentType: "text/plain",
      size: 6,
      filePath: `/blobs/${large.sha}`,
    });
    expect(await blobs.getFileUri(large.sha)).toBe(`file:///blobs/${large.sha}`);
    expect(await blobs.readBytes(large.sha)).toEqual(bytes("larger"));
    await blobs.delete(large.sha);
    expect(await blobRow(large.sha)).toBeUndefined();
    expect(logged).toContain("[BlobStore.delete] unlink failed for");
    resetLogSink();
  });
});
