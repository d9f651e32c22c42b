import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { GlobalRemoteContentMode } from "@corvanta/core/rendering/remoteContentPolicy";
import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { ImagePreloader, type ImagePreloaderDeps } from "@corvanta/core/sync/imagePreloader/imagePreloader";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import { addAccount, emailRow, openTestMailStore } from "../testing/mailStoreFixtures";

const PNG = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4]);
const SENDER = "news@shop.test";

/** A loopback server that counts what reaches it and answers with `answer`. */
async function countingServer(answer: (request: IncomingMessage, response: ServerResponse) => void) {
  const seen: string[] = [];
  const server: Server = createServer((request, response) => {
    seen.push(`${request.method} ${request.url}`);
    answer(request, response);
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const close = async () => {
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
  };
  return { seen, origin, close };
}

let host: HostHarness;
let db: Database;
let sink: Awaited<ReturnType<typeof countingServer>>;
let proxy: Awaited<ReturnType<typeof countingServer>>;

// The fake backend's image proxy: "/api/img-proxy/big" announces 6 MiB, "/api/img-proxy/fail" fails.
function proxyAnswer(request: IncomingMessage, response: ServerResponse): void {
  const name = (request.url ?? "").split("/").at(-1) ?? "";
  if (name === "fail") return void response.writeHead(502).end();
  if (name === "big")
    return void response.writeHead(200, { "content-type": "image/png", "content-length": 6_291_456 }).end();
  response
    .writeHead(200, { "content-type": "application/octet-stream" })
    .end(request.method === "HEAD" ? undefined : PNG);
}

beforeAll(async () => {
  host = new HostHarness();
  sink = await countingServer((_, response) =>
    response.writeHead(200, { "content-type": "image/png" }).end(PNG),
  );
  proxy = await countingServer(proxyAnswer);
});
afterAll(async () => {
  await sink.close();
  await proxy.close();
  await host.close();
});
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  await addAccount(db);
  await db.driver.exec(`UPDATE accounts SET settings_json = '{"autoLoadRemoteImages":true}'`);
  sink.seen.length = 0;
  proxy.seen.length = 0;
});

/** A newsletter from SENDER whose body shows the sender's images `names`. */
async function newsletter(id: string, names: string[]) {
  await db.emails.insertMany([emailRow(id, { from: { address: SENDER, displayName: "Shop" } })]);
  const html = names.map((name) => `<img src="${sink.origin}/${name}.png">`).join("");
  await db.bodies.upsert("a1", id, "", `<p>Sale</p>${html}`);
}

const signAt = (name: string) => `${proxy.origin}/api/img-proxy/${name}`;
/** Signs each URL to the proxy path named by its file name. */
const signAll = async (urls: string[]) =>
  Object.fromEntries(urls.map((url) => [url, signAt(url.split("/").at(-1)?.replace(".png", "") ?? "")]));

function preloader(overrides: Partial<ImagePreloaderDeps> = {}) {
  const log = { warn: vi.fn(), info: vi.fn() };
  const instance = new ImagePreloader({
    db,
    resolve: () => null,
    blobStore: createInlineBlobStore(db),
    concurrency: 3,
    signImageUrls: signAll,
    backendOrigin: proxy.origin,
    remoteContentMode: (): GlobalRemoteContentMode => "allow-all",
    fetch: (input, init) => fetch(input, init),
    log,
    ...overrides,
  });
  return { instance, log };
}

async function preloadRemote(id: string, overrides: Partial<ImagePreloaderDeps> = {}) {
  const { instance, log } = preloader(overrides);
  instance.enqueueRemoteImagesForEmail("a1", id);
  await instance.drain();
  return log;
}

const cachedUrls = async () =>
  (await db.driver.query<{ url: string }>("SELECT url FROM remote_image_cache ORDER BY url")).map(
    (row) => row.url,
  );

describe("remote images", () => {
  it("fetches through the backend's proxy only and caches each image under its original URL", async () => {
    await newsletter("m1", ["a", "b"]);
    await preloadRemote("m1");
    expect(sink.seen).toEqual([]);
    expect(proxy.seen).toEqual([
      "HEAD /api/img-proxy/a",
      "GET /api/img-proxy/a",
      "HEAD /api/img-proxy/b",
      "GET /api/img-proxy/b",
    ]);
    expect(await cachedUrls()).toEqual([`${sink.origin}/a.png`, `${sink.origin}/b.png`]);
  });

  it.each<[string, Partial<ImagePreloaderDeps> | (() => Promise<void>)]>([
    ["no signer", { signImageUrls: undefined }],
    ["a signer answering null", { signImageUrls: () => Promise.resolve(null) }],
    ["a throwing signer", { signImageUrls: () => Promise.reject(new Error("backend down")) }],
    ["a signer that leaves the URLs unsigned", { signImageUrls: () => Promise.resolve({}) }],
    [
      "a signature pointing at the sender",
      { signImageUrls: async (urls) => Object.fromEntries(urls.map((u) => [u, u])) },
    ],
    [
      "a signature outside the proxy path",
      {
        signImageUrls: async (urls) => Object.fromEntries(urls.map((u) => [u, `${proxy.origin}/elsewhere`])),
      },
    ],
    [
      "a failed signed fetch",
      { signImageUrls: async (urls) => Object.fromEntries(urls.map((u) => [u, signAt("fail")])) },
    ],
    [
      "a sender set to block, with auto-load on",
      () => db.senderPermissions.set("a1", SENDER, "remote_content", "block"),
    ],
    ["the global mode blocking", { remoteContentMode: () => "block" }],
    [
      "an account that does not load remote images",
      () => db.driver.exec(`UPDATE accounts SET settings_json = '{"autoLoadRemoteImages":false}'`),
    ],
  ])("%s: nothing reaches the sender", async (_, setup) => {
    await newsletter("m1", ["a", "b"]);
    const overrides = typeof setup === "function" ? (await setup(), {}) : setup;
    await preloadRemote("m1", overrides);
    expect(sink.seen).toEqual([]);
    expect(await cachedUrls()).toEqual([]);
  });

  it("a signer that signs only some URLs: the rest are not fetched at all", async () => {
    await newsletter("m1", ["a", "b"]);
    await preloadRemote("m1", { signImageUrls: async (urls) => ({ [urls[0] ?? ""]: signAt("a") }) });
    expect(proxy.seen).toEqual(["HEAD /api/img-proxy/a", "GET /api/img-proxy/a"]);
    expect(sink.seen).toEqual([]);
  });

  it("an image announced above 5 MiB by HEAD is never downloaded", async () => {
    await newsletter("m1", ["big"]);
    await preloadRemote("m1");
    expect(proxy.seen).toEqual(["HEAD /api/img-proxy/big"]);
    expect(await cachedUrls()).toEqual([]);
  });

  it("a body whose images are cached makes no request and refreshes their access time", async () => {
    await newsletter("m1", ["a"]);
    await preloadRemote("m1");
    await db.driver.exec("UPDATE remote_image_cache SET last_accessed_at = 5");
    proxy.seen.length = 0;
    await preloadRemote("m1");
    expect(proxy.seen).toEqual([]);
    const [row] = await db.driver.query<{ last_accessed_at: number }>(
      "SELECT last_accessed_at FROM remote_image_cache",
    );
    expect(Number(row?.last_accessed_at)).toBeGreaterThan(5);
  });
});

describe("inline parts", () => {
  async function inlineParts(emailId: string, count: number) {
    await db.emails.insertMany([emailRow(emailId)]);
    await db.attachments.setForEmail(
      "a1",
      emailId,
      Array.from({ length: count }, (_, n) => ({
        accountId: "a1",
        emailId,
        id: `p${n}`,
        filename: `p${n}.png`,
        contentType: "image/png",
        size: 10,
        inline: true,
        contentId: `<p${n}@x>`,
        blobRef: null,
      })),
    );
  }

  it("downloads inline parts through the adapter and links their blobs", async () => {
    await inlineParts("m1", 2);
    const downloadBlob = vi.fn(async (id: string) => new TextEncoder().encode(`bytes of ${id}`));
    const { instance } = preloader({ resolve: () => ({ downloadBlob }) });
    instance.enqueueInlineCidsForEmail("a1", "m1");
    await instance.drain();
    const parts = await db.attachments.listForEmail("a1", "m1");
    expect(parts.every((part) => part.blobRef !== null)).toBe(true);
    expect(downloadBlob).toHaveBeenCalledTimes(2);
  });

  it("after five failures in a row stops for the account: one switch-off line, nothing after", async () => {
    await inlineParts("m1", 4);
    await inlineParts("m2", 4);
    const downloadBlob = vi.fn(() => Promise.reject(new Error("provider down")));
    const { instance, log } = preloader({ resolve: () => ({ downloadBlob }) });
    instance.enqueueInlineCidsForEmail("a1", "m1");
    await instance.drain();
    instance.enqueueInlineCidsForEmail("a1", "m2");
    await instance.drain();
    const lines = log.warn.mock.calls.map((call) => String(call[0]));
    const off = lines.filter((line) =>
      line.includes("disabling inline attachment preload for a1 after 5 consecutive failures"),
    );
    expect(off).toHaveLength(1);
    expect(lines.at(-1)).toBe(off[0]);
    expect(downloadBlob).toHaveBeenCalledTimes(5);
  });
});

describe("scheduling", () => {
  it("starts nothing while paused and drains once resumed; dispose releases waiters", async () => {
    await newsletter("m1", ["a"]);
    const { instance } = preloader();
    instance.setPaused(true);
    instance.enqueueForEmail("a1", "m1");
    await new Promise((done) => setTimeout(done, 50));
    expect(proxy.seen).toEqual([]);
    instance.setPaused(false);
    await instance.drain();
    expect(proxy.seen).toHaveLength(2);

    instance.setPaused(true);
    instance.enqueueRemoteImagesForEmail("a1", "m1");
    const waiting = instance.drain();
    instance.dispose();
    await waiting;
  });
});
