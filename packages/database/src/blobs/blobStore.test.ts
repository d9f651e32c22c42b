import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { BlobStore, createInlineBlobStore, type FileBlobBackend } from "@corvanta/core/sync/blobs/blobStore";
import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import { sha256Hex } from "@corvanta/core/utils/hashHex";
import type { HostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { BLOB_SLICE_BYTES } from "../repositories/blobSlices";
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

describe("a large blob", () => {
  const MB = 1_048_576;
  const large = (size: number, seed: number) => new Uint8Array(size).map((_, i) => (i * 31 + seed) & 0xff);
  const sameBytes = async (sha: string, other: string) =>
    (
      await store.db.driver.query<{ same: number }>(
        "SELECT (SELECT bytes FROM blobs WHERE id = ?) = (SELECT bytes FROM blobs WHERE id = ?) AS same",
        [sha, other],
      )
    )[0]?.same;

  it("is stored byte for byte as one statement stores it, each slice crossing in a call of its own", async () => {
    const data = large(25 * MB, 25);
    const blobs = createInlineBlobStore(store.db);
    const start = store.calls.length;
    const ref = await blobs.put(data, "application/octet-stream");
    const calls = store.calls.slice(start);
    expect(ref).toEqual({ sha: sha256Hex(data), contentType: "application/octet-stream", size: data.length });
    expect(calls.filter((c) => c.command === "db_blob_write")).toHaveLength(data.length / BLOB_SLICE_BYTES);
    // No call carries more than one slice's text.
    const longest = Math.max(...calls.map((c) => JSON.stringify(c.args).length));
    expect(longest).toBeLessThan((BLOB_SLICE_BYTES * 4) / 3 + 1_000);

    const stored = await blobs.readBytes(ref.sha);
    expect(stored && sha256Hex(stored)).toBe(ref.sha);
    await store.db.driver.exec(
      "INSERT INTO blobs (id, content_type, size, bytes, created_at, last_accessed_at) VALUES ('whole', '', ?, ?, 1, 1)",
      [data.length, data],
    );
    expect(await sameBytes(ref.sha, "whole")).toBe(1);
    // 25 MB crosses the bridge more than once here: room for a slow machine.
  }, 180_000);

  it("already stored only has its access time refreshed: no slice crosses again", async () => {
    const data = large(3 * MB, 3);
    const blobs = createInlineBlobStore(store.db);
    const ref = await blobs.put(data, "application/pdf");
    await store.db.driver.exec("UPDATE blobs SET last_accessed_at = 1");
    await store.db.blobs.putInline(ref.sha, "image/png", data);
    expect(await blobRow(ref.sha)).toMatchObject({ content_type: "application/pdf" });
    expect((await blobRow(ref.sha))?.last_accessed_at).toBeGreaterThan(1);
    expect(store.calls.filter((c) => c.command === "db_blob_write")).toHaveLength(
      data.length / BLOB_SLICE_BYTES,
    );
  });

  it("leaves no row when a slice fails midway, and the next put stores it whole", async () => {
    let slices = 0;
    // The third slice reaches the real host with an offset past the row's end.
    const faulty: HostTransport = {
      invoke: (command, argsJson) => {
        if (command !== "db_blob_write" || ++slices !== 3) return host.invoke(command, argsJson);
        return host.invoke(command, JSON.stringify({ ...JSON.parse(argsJson), offset: 5 * MB }));
      },
      onEvent: (handler) => host.onEvent(handler),
      onChannelMessage: (handler) => host.onChannelMessage(handler),
    };
    const faultyStore = await openTestMailStore(faulty);
    const data = large(4 * MB, 4);
    const sha = sha256Hex(data);
    await expect(createInlineBlobStore(faultyStore.db).put(data, "image/png")).rejects.toThrow(
      "lie outside the BLOB",
    );
    expect(await faultyStore.db.blobs.describe(sha)).toBeNull();

    const ref = await createInlineBlobStore(faultyStore.db).put(data, "image/png");
    const stored = await faultyStore.db.blobs.get(ref.sha);
    expect(stored?.bytes && sha256Hex(stored.bytes)).toBe(sha);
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
